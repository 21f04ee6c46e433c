#include "platform/open_dialog.h"

#include <QFileDialog>
#include <QHeaderView>
#include <QScreen>
#include <QTreeView>
#include <algorithm>

#include "platform/qt/display.h"

namespace pelm {
namespace {

/// The folder where the last dialog was left.
QString& Last_Folder() {
    static QString folder;
    return folder;
}

/// Qt's own dialog shares its width out evenly, which cuts a file's size, type and date short at a large scale; these
/// take the width that they need, and the name what is left. The dialog itself fits in the screen.
void Fit_To_Screen(QFileDialog& dialog) {
    if (auto* const details = dialog.findChild<QTreeView*>()) {
        QHeaderView* const header = details->header();
        header->setStretchLastSection(false);
        header->setSectionResizeMode(0, QHeaderView::Stretch);
        for (int column = 1; column < header->count(); ++column) {
            header->setSectionResizeMode(column, QHeaderView::ResizeToContents);
        }
    }
    const QScreen* const screen = dialog.screen();
    if (!screen) return;
    const QRect room = screen->availableGeometry();
    constexpr int Frame_Allowance = 40;  // for a title bar
    const QSize wanted = dialog.sizeHint().expandedTo({900, 560});
    const QSize size = {std::min(wanted.width(), room.width() - Frame_Allowance / 2),
                        std::min(wanted.height(), room.height() - Frame_Allowance)};
    dialog.setMinimumSize(dialog.minimumSize().boundedTo(size));
    dialog.resize(size);
    dialog.move(room.x() + (room.width() - size.width()) / 2, room.y() + (room.height() - size.height()) / 2);
}

}  // namespace

std::vector<std::string> Open_Dialog_Show(Window_Handle owner, std::string_view title, const std::string& folder) {
    std::vector<std::string> paths;
    if (!Has_Display()) return paths;
    const QString start = folder.empty() ? Last_Folder() : QFile::decodeName(folder.c_str());
    QFileDialog dialog(Dialog_Parent(owner), To_Qt_Text(title), start);
    dialog.setFileMode(QFileDialog::ExistingFiles);
    // Read-only, or Qt's dialog would offer to rename and delete the user's files.
    dialog.setOption(QFileDialog::ReadOnly);
    dialog.setViewMode(QFileDialog::Detail);
    Fit_To_Screen(dialog);
    const bool chosen = dialog.exec() == QDialog::Accepted;
    Last_Folder() = dialog.directory().absolutePath();
    if (!chosen) return paths;
    for (const QString& path : dialog.selectedFiles()) paths.push_back(QFile::encodeName(path).toStdString());
    return paths;
}

}  // namespace pelm
