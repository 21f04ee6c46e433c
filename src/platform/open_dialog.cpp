#include "platform/open_dialog.h"

#include <QFileDialog>

#include "platform/qt/display.h"

namespace pelm {

std::vector<std::string> Open_Dialog_Show(Window_Handle owner, std::string_view title, const std::string& folder) {
    std::vector<std::string> paths;
    if (!Has_Display()) return paths;
    const QString start = QFile::decodeName(folder.c_str());
    for (const QString& path : QFileDialog::getOpenFileNames(Dialog_Parent(owner), To_Qt_Text(title), start)) {
        paths.push_back(QFile::encodeName(path).toStdString());
    }
    return paths;
}

}  // namespace pelm
