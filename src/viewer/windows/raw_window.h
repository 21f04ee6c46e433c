#pragma once

#include <array>
#include <functional>
#include <optional>
#include <string>

#include "viewer/raw_layout.h"
#include "viewer/windows/panel.h"

namespace pelm {

/// Asks for the layout of a file that no reader recognises.
class Raw_Window final : public Panel {
public:
    static constexpr Size Least_Size = {540, 416};
    /// On a short screen: the sizes stand beside the lists, and the verdict beside the buttons.
    static constexpr Size Short_Size = {600, 300};

    /// Gets the layout, or nothing when the user cancels.
    using Answer = std::function<void(std::optional<Raw_Layout>)>;

    explicit Raw_Window(Answer answer);

    /// Shows the window for that file.
    void Ask(const std::string& name, int64_t file_size);

private:
    void On_Resize(Size) override { Lay_Out(); }
    void On_Key_Code(int code) override;
    void On_Close() override { Finish(std::nullopt); }

    Raw_Layout Layout() const;
    bool Layout_Fits() const;
    void Accept();
    void Finish(std::optional<Raw_Layout> layout);
    void Focus(size_t field);
    void Edit(int code);

    void Lay_Out();
    void Lay_Out_Lists(Rect area);
    void Lay_Out_Fields(Rect box);
    void Draw_Field(size_t field);
    void Draw_Verdict();

    Answer answer_;
    std::string name_;
    int64_t file_size_ = 0;

    std::array<CheckLists, 5> lists_;
    std::array<Boxs, 5> list_boxes_;
    Boxs size_box_;
    std::array<Texts, 4> fields_;
    size_t focus_ = 0;
    bool replace_field_ = false;  ///< the field has just been entered, so a digit starts a new number
    Buttons open_;
    Buttons cancel_;
    Rect verdict_place_;
    bool short_ = false;  ///< laid out for a short screen
};

}  // namespace pelm
