#include "platform/open_dialog.h"

#include <QFileDialog>

#include "platform/qt/display.h"

namespace pelm {

std::vector<std::string> Open_Dialog_Show(Window_Handle owner, std::string_view title, const std::string& folder) {
    std::vector<std::string> paths;
    if (!Has_Display()) return paths;
    const QString start = QFile::decodeName(folder.c_str());
    // Read-only, or Qt's dialog would offer to rename and delete the user's files.
    const QStringList chosen = QFileDialog::getOpenFileNames(Dialog_Parent(owner), To_Qt_Text(title), start, {},
                                                             nullptr, QFileDialog::ReadOnly);
    for (const QString& path : chosen) paths.push_back(QFile::encodeName(path).toStdString());
    return paths;
}

}  // namespace pelm
