#pragma once

#include <map>
#include <memory>
#include <string>

#include "foundation/thread_scope.h"
#include "platform/file.h"
#include "platform/window_handle.h"

// A load opens a file by name several times (to detect it, read its header, read its pixels). Another file may take
// the name meanwhile; the load must not show one file's header with the other's pixels.

namespace pelm {

/// While it lives (a `Thread_Scope`), every `Input` that opens a file by name on its thread gets the file that the
/// name led to first: the scope keeps it open and hands it out again. Past the names that it keeps open, it keeps what
/// each file was. A later open that finds another file under the name, or the file written to, fails with "The file
/// changed while it was read" and marks the scope. A scope opened within another adds to the outer one.
class Open_Files {
public:
    static constexpr int Most_Kept = 64;

    explicit Open_Files(int kept = Most_Kept) : kept_(kept) {}
    Open_Files(const Open_Files&) = delete;
    Open_Files& operator=(const Open_Files&) = delete;

    /// The scope that an input opened now on this thread uses, or null.
    static Open_Files* Innermost() { return Thread_Scope<Open_Files>::Innermost(); }

    /// The file for reading, or null with `errno` set; a change is also reported, as an error.
    std::shared_ptr<const File> Open(Window_Handle context, const std::string& path);

    /// Whether an open found that a file had changed.
    bool Changed() const { return Owner().changed_; }

private:
    /// An inner scope hands its work to the outer one, which holds what the load has opened.
    Open_Files& Owner() const { return *Innermost(); }

    /// Always null.
    std::shared_ptr<const File> Refuse(Window_Handle context, const std::string& path);

    struct Seen {
        File_Identity identity;
        std::shared_ptr<const File> file;  ///< null once the scope keeps no more open
    };

    std::map<std::string, Seen> seen_;
    int kept_;
    int kept_count_ = 0;
    bool changed_ = false;
    Thread_Scope<Open_Files> scope_{Innermost() ? Innermost() : this};
};

}  // namespace pelm
