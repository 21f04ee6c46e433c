#include "platform/window.h"

#include <QApplication>
#include <QBasicTimer>
#include <QDialog>
#include <QDialogButtonBox>
#include <QDropEvent>
#include <QFile>
#include <QMimeData>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>
#include <map>
#include <memory>

#include "platform/qt/display.h"
#include "platform/qt/input_events.h"

namespace pelm {
namespace {

Point To_Point(QPointF point) { return {point.toPoint().x(), point.toPoint().y()}; }
Rect To_Rect(QRect rect) { return {rect.x(), rect.y(), rect.width(), rect.height()}; }

Mouse_Button To_Button(Qt::MouseButton button) {
    switch (button) {
        case Qt::LeftButton: return Mouse_Button::Left;
        case Qt::RightButton: return Mouse_Button::Right;
        case Qt::MiddleButton: return Mouse_Button::Middle;
        default: return Mouse_Button::None;
    }
}

std::vector<std::string> Local_Paths(const QMimeData& data) {
    std::vector<std::string> paths;
    for (const QUrl& url : data.urls()) {
        if (url.isLocalFile()) paths.push_back(QFile::encodeName(url.toLocalFile()).toStdString());
    }
    return paths;
}

/// The client area: shows the window's pixels and passes its events on.
class Canvas final : public QWidget {
public:
    Canvas(Window& window, const Window_Options& options)
        : owner(&window), background_(Swap_Red_Blue(options.background)) {
        setAttribute(Qt::WA_OpaquePaintEvent);
        setMouseTracking(true);
        setAcceptDrops(options.accepts_files);
        if (options.cross_cursor) setCursor(Qt::CrossCursor);
        setWindowTitle(To_Qt_Text(options.title));
        resize(options.size.width, options.size.height);
    }

    /// Qt holds back the resize events of a hidden widget, so the size is checked on each use.
    QImage& Image() {
        if (image_.size() != size()) {
            image_ = QImage(size(), QImage::Format_RGB32);
            image_.fill(background_);
        }
        return image_;
    }

    /// Collects the changes into one repaint; Qt's own region grows costly with thousands of short lines.
    void Touch(QRect area) {
        if (changed_.isEmpty()) Later([this] { update(std::exchange(changed_, {})); });
        changed_ |= area;
    }

    template <class Action>
    void Later(Action action) {
        QMetaObject::invokeMethod(this, action, Qt::QueuedConnection);
    }

    /// A handler may destroy the window, so every call asks again whether it is there.
    template <class Handler, class... Arguments>
    void Tell(Handler handler, const Arguments&... arguments) {
        if (owner) (owner->*handler)(arguments...);
    }

    Window* owner;
    QBasicTimer timer;

private:
    void paintEvent(QPaintEvent* event) override { QPainter(this).drawImage(event->rect(), Image(), event->rect()); }
    void resizeEvent(QResizeEvent*) override { Tell(&Window::On_Resize, Size{width(), height()}); }
    void timerEvent(QTimerEvent*) override { Tell(&Window::On_Timer); }
    bool focusNextPrevChild(bool) override { return false; }  // Tab is a key like any other

    void closeEvent(QCloseEvent* event) override {
        event->ignore();
        Tell(&Window::On_Close);
    }

    void mouseMoveEvent(QMouseEvent* event) override { Tell_Mouse(Mouse_Message::Move, *event); }
    void mousePressEvent(QMouseEvent* event) override { Tell_Mouse(Mouse_Message::Press, *event); }
    void mouseReleaseEvent(QMouseEvent* event) override { Tell_Mouse(Mouse_Message::Release, *event); }
    void leaveEvent(QEvent*) override { Tell(&Window::On_Mouse, Mouse_Event{Mouse_Message::Leave, {-2, -2}}); }

    void wheelEvent(QWheelEvent* event) override {
        // Touch pads report fractions of a notch.
        wheel_angle_ += event->angleDelta().y();
        const int steps = wheel_angle_ / QWheelEvent::DefaultDeltasPerStep;
        wheel_angle_ %= QWheelEvent::DefaultDeltasPerStep;
        if (steps != 0) Tell_Mouse(Mouse_Message::Wheel, *event, steps);
    }

    void Tell_Mouse(Mouse_Message message, const QSinglePointEvent& event, int steps = 0) {
        Note_Modifiers(event);
        Note_Buttons(event);
        Tell(&Window::On_Mouse, Mouse_Event{message, To_Point(event.position()), To_Button(event.button()), steps});
    }

    void keyPressEvent(QKeyEvent* event) override {
        Note_Modifiers(*event);
        Tell(&Window::On_Key, To_Key_Event(*event));
        if (const auto character = To_Character_Event(*event)) Tell(&Window::On_Key, *character);
    }

    void keyReleaseEvent(QKeyEvent* event) override {
        Note_Modifiers(*event);
        if (!event->isAutoRepeat()) Tell(&Window::On_Key, To_Key_Event(*event));
    }

    void dragEnterEvent(QDragEnterEvent* event) override { Accept_Files(*event); }
    void dragMoveEvent(QDragMoveEvent* event) override { Accept_Files(*event); }

    void dropEvent(QDropEvent* event) override {
        if (!Accept_Files(*event)) return;
        // The program that the files came from waits until this returns.
        Later([this, paths = Local_Paths(*event->mimeData())] { Tell(&Window::On_Files_Dropped, paths); });
    }

    /// Always as a copy: after a move the other side would delete the files.
    static bool Accept_Files(QDropEvent& event) {
        event.setDropAction(Qt::CopyAction);
        event.setAccepted(event.dropAction() == Qt::CopyAction && !Local_Paths(*event.mimeData()).empty());
        return event.isAccepted();
    }

    QColor background_;
    QImage image_;
    QRect changed_;
    int wheel_angle_ = 0;
};

// Looking a handle up, and never following it, makes that of a destroyed window harmless.
std::map<const Window*, std::unique_ptr<Canvas>> canvases;

Canvas* Canvas_Of(const Window* window) {
    if (!Has_Display()) return nullptr;
    const auto found = canvases.find(window);
    return found == canvases.end() ? nullptr : found->second.get();
}

}  // namespace

Window::Window(const Window_Options& options) {
    if (Has_Display()) canvases[this] = std::make_unique<Canvas>(*this, options);
}

Window::~Window() {
    if (!Exists()) return;
    // One of the widget's handlers may be running.
    Canvas* canvas = canvases.extract(this).mapped().release();
    canvas->owner = nullptr;
    // A dialog that is open lives on its caller's stack, and must not be deleted with its owner.
    for (QDialog* dialog : canvas->findChildren<QDialog*>(Qt::FindDirectChildrenOnly)) {
        dialog->reject();
        dialog->setParent(nullptr);
    }
    canvas->hide();
    canvas->deleteLater();
}

bool Window::Exists() const { return Canvas_Of(this) != nullptr; }

void Window::Show() {
    Canvas* canvas = Canvas_Of(this);
    if (!canvas) return;
    if (canvas->isVisible()) canvas->raise();
    canvas->show();
}

void Window::Hide() {
    if (Canvas* canvas = Canvas_Of(this)) canvas->hide();
}

bool Window::Is_Visible() const { return Exists() && Canvas_Of(this)->isVisible(); }

void Window::Set_Title(std::string_view title) {
    if (Canvas* canvas = Canvas_Of(this)) canvas->setWindowTitle(To_Qt_Text(title));
}

void Window::Set_Minimum_Size(Size size) {
    if (Canvas* canvas = Canvas_Of(this)) canvas->setMinimumSize(size.width, size.height);
}

void Window::Resize(Size size) {
    if (Canvas* canvas = Canvas_Of(this)) canvas->resize(size.width, size.height);
}

Size Window::Client_Size() const {
    const Canvas* canvas = Canvas_Of(this);
    return canvas ? Size{canvas->width(), canvas->height()} : Size{};
}

Rect Window::Frame() const { return Exists() ? To_Rect(Canvas_Of(this)->window()->frameGeometry()) : Rect{}; }

void Window::Move(Point screen) {
    if (Canvas* canvas = Canvas_Of(this)) canvas->window()->move(screen.x, screen.y);
}

void Window::Post(int message) {
    if (Canvas* canvas = Canvas_Of(this)) canvas->Later([=] { canvas->Tell(&Window::On_Message, message); });
}

void Window::Start_Timer(int milliseconds) {
    if (Canvas* canvas = Canvas_Of(this)) canvas->timer.start(std::max(milliseconds, 1), Qt::PreciseTimer, canvas);
}

void Window::Stop_Timer() {
    if (Canvas* canvas = Canvas_Of(this)) canvas->timer.stop();
}

bool Window::Run_Dialog(Window_Handle owner, std::string_view accept, std::string_view reject) {
    const QPointer<Canvas> canvas = Canvas_Of(this);
    if (!canvas) return false;

    QDialog dialog(owner == this ? nullptr : Dialog_Parent(owner));
    dialog.setWindowTitle(canvas->windowTitle());
    QVBoxLayout layout(&dialog);
    layout.setSizeConstraint(QLayout::SetFixedSize);
    QDialogButtonBox buttons;
    QPushButton* first = buttons.addButton(To_Qt_Text(accept), QDialogButtonBox::AcceptRole);
    buttons.addButton(To_Qt_Text(reject), QDialogButtonBox::RejectRole);
    QObject::connect(&buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
    QObject::connect(&buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);

    canvas->setFixedSize(canvas->size());
    layout.addWidget(canvas);
    layout.addWidget(&buttons);
    canvas->show();
    first->setDefault(true);
    first->setFocus();
    const bool accepted = dialog.exec() == QDialog::Accepted;
    if (canvas) canvas->setParent(nullptr);  // or the dialog would delete it
    return accepted;
}

void Window_Post_Close(Window_Handle window) {
    if (Canvas* canvas = Canvas_Of(window)) canvas->Later([=] { canvas->window()->close(); });
}

Rect Screen_Area() {
    const QScreen* screen = Has_Display() ? QApplication::primaryScreen() : nullptr;
    return screen ? To_Rect(screen->availableGeometry()) : Rect{};
}

QWidget* Client_Widget(const Window* window) { return Canvas_Of(window); }

QImage* Client_Image(const Window* window) {
    Canvas* canvas = Canvas_Of(window);
    return canvas ? &canvas->Image() : nullptr;
}

QImage* Client_Image_To_Change(const Window* window, Rect area) {
    Canvas* canvas = Canvas_Of(window);
    if (!canvas || area.Empty()) return nullptr;
    canvas->Touch({area.x, area.y, area.width, area.height});
    return &canvas->Image();
}

QWidget* Dialog_Parent(Window_Handle owner) {
    const Canvas* canvas = Canvas_Of(owner);
    return canvas ? canvas->window() : nullptr;
}

void Delete_Client_Widgets() {
    for (const auto& [window, canvas] : canvases) canvas->owner = nullptr;
    canvases.clear();
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

}  // namespace pelm
