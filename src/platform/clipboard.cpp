#include "platform/clipboard.h"

#include <QClipboard>
#include <QGuiApplication>

#include "platform/qt/display.h"

namespace pelm {

std::optional<std::string> Clipboard_Text() {
    const QString text = Has_Display() ? QGuiApplication::clipboard()->text() : QString();
    if (text.isEmpty()) return std::nullopt;
    return text.toLatin1().toStdString();
}

}  // namespace pelm
