#include "support/user.h"

#include <QAbstractButton>
#include <QApplication>
#include <QClipboard>
#include <QKeyEvent>
#include <QMimeData>
#include <QTimer>

#include "platform/qt/display.h"

namespace pelm::test {
namespace {

Qt::MouseButton To_Qt(Mouse_Button button) { return static_cast<Qt::MouseButton>(button); }

void Send_Mouse(Window_Handle window, QEvent::Type type, Point position, Mouse_Button button, Mouse_Button held) {
    QWidget* widget = Client_Widget(window);
    const QPointF at(position.x, position.y);
    QMouseEvent event(type, at, widget->mapToGlobal(at), To_Qt(button), To_Qt(held), Qt::NoModifier);
    QApplication::sendEvent(widget, &event);
}

}  // namespace

void User_Moves(Window_Handle window, Point position, Mouse_Button held) {
    Send_Mouse(window, QEvent::MouseMove, position, Mouse_Button::None, held);
}

void User_Presses(Window_Handle window, Point position, Mouse_Button button) {
    Send_Mouse(window, QEvent::MouseButtonPress, position, button, button);
}

void User_Releases(Window_Handle window, Point position, Mouse_Button button) {
    Send_Mouse(window, QEvent::MouseButtonRelease, position, button, Mouse_Button::None);
}

void User_Turns_Wheel(Window_Handle window, Point position, int angle, bool with_ctrl) {
    QWidget* widget = Client_Widget(window);
    const QPointF at(position.x, position.y);
    const Qt::KeyboardModifiers keys = with_ctrl ? Qt::ControlModifier : Qt::NoModifier;
    QWheelEvent event(at, widget->mapToGlobal(at), {}, {0, angle}, {}, keys, Qt::NoScrollPhase, false);
    QApplication::sendEvent(widget, &event);
}

void User_Strikes(Window_Handle window, const Stroke& stroke) {
    const QKeyCombination keys = QKeySequence(QString::fromStdString(stroke.keys))[0];
    QWidget* widget = Client_Widget(window);
    for (const QEvent::Type type : {QEvent::KeyPress, QEvent::KeyRelease}) {
        QKeyEvent event(type, keys.key(), keys.keyboardModifiers(), stroke.scan + 8, 0, 0,
                        QString::fromStdString(stroke.text), stroke.repeated);
        QApplication::sendEvent(widget, &event);
    }
}

void User_Types(Window_Handle window, const std::string& text) {
    for (const char character : text) {
        const std::string typed(1, character);
        User_Strikes(window, {character == ' ' ? "Space" : typed, typed});
    }
}

bool User_Drops(Window_Handle window, const std::vector<std::string>& urls) {
    QList<QUrl> list;
    for (const std::string& url : urls) list.append(QUrl(QString::fromStdString(url)));
    QMimeData data;
    data.setUrls(list);

    QDragEnterEvent enter({1, 1}, Qt::CopyAction | Qt::MoveAction, &data, Qt::LeftButton, {});
    QApplication::sendEvent(Client_Widget(window), &enter);
    if (!enter.isAccepted()) return false;
    QDropEvent drop({1, 1}, Qt::CopyAction | Qt::MoveAction, &data, Qt::LeftButton, {});
    QApplication::sendEvent(Client_Widget(window), &drop);
    return drop.isAccepted() && drop.dropAction() == Qt::CopyAction;
}

void User_Copies(const std::string& text) { QApplication::clipboard()->setText(QString::fromStdString(text)); }

void User_Will_Answer(const std::string& button, std::string* owner_title) {
    QTimer::singleShot(0, [=] {
        QWidget* dialog = QApplication::activeModalWidget();
        if (owner_title && dialog->parentWidget()) *owner_title = dialog->parentWidget()->windowTitle().toStdString();
        for (QAbstractButton* candidate : dialog->findChildren<QAbstractButton*>()) {
            if (candidate->text().remove('&').toStdString() == button) return candidate->click();
        }
        dialog->close();
    });
}

}  // namespace pelm::test
