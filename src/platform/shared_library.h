#pragma once

#include <optional>
#include <string>

namespace pelm {

/// A shared library loaded while the program runs, for one that only some files need: the others are spared its
/// start-up. It stays loaded.
class Shared_Library {
public:
    /// Nothing when it cannot be loaded. A `file` without a '/' is looked for where the system keeps libraries.
    static std::optional<Shared_Library> Open(const std::string& file);

    /// The address of that function or variable, or null.
    void* Symbol(const char* name) const;

    /// `Symbol` as a pointer to the function `Function`, or null.
    template <class Function>
    Function* Function_Named(const char* name) const {
        return reinterpret_cast<Function*>(Symbol(name));
    }

private:
    explicit Shared_Library(void* handle) : handle_(handle) {}

    void* handle_;
};

}  // namespace pelm
