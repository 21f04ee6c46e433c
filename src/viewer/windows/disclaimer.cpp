#include "viewer/windows/disclaimer.h"

#include "foundation/message.h"
#include "foundation/program.h"
#include "viewer/windows/panel.h"

namespace pelm {
namespace {

constexpr const char* Lines[] = {
    "",
    (MARK_BOLD "This program is meant for viewing only, not for diagnosis."),
    "",
    "It is not a medical device. What it shows of an image, and the",
    "values, positions and orientation that it gives, may be wrong.",
    "Base no decision about a patient on them.",
    "",
};

class Disclaimer final : public Panel {
public:
    Disclaimer()
        : Panel({.title = Prog_Name + " - Disclaimer", .size = {410, 136}, .background = Theme::Field.Packed()}) {
        Style(text_, Theme::Field);
    }

private:
    void On_Resize(Size size) override {
        Place(text_, {0, 0, size.width - 1, size.height - 1});
        text_.Init(this);
        text_.Cleanup();
        text_.Write("      %s %s", Prog_Name.c_str(), Prog_Version.c_str());
        for (const char* line : Lines) text_.Write("      %s", line);
        text_.Draw();
    }

    Texts text_;
};

}  // namespace

bool Disclaimer_Accepted(Window_Handle owner) { return Disclaimer().Run_Dialog(owner, "Continue", "Quit"); }

}  // namespace pelm
