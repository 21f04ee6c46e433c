#include "platform/application.h"

#include <QApplication>
#include <QTimer>
#include <clocale>
#include <optional>
#include <string>

#include "platform/qt/box_presenter.h"
#include "platform/qt/display.h"

namespace pelm {
namespace {

// Qt aborts when none of its platforms starts. This one always does, so ending up with it means "no display".
constexpr char Last_Resort[] = "minimal";

std::optional<int> requested_exit;

std::string Platforms_To_Try() {
    std::string wanted = qgetenv("QT_QPA_PLATFORM").toStdString();
    if (wanted.empty()) wanted = qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY") ? "xcb" : "xcb;wayland";
    return wanted + ';' + Last_Resort;
}

class Qt_Application final : public Application {
public:
    explicit Qt_Application(std::string_view name) : name_(name) {
        // Qt's account of the platforms that it tried would bury the program's own message.
        const auto handler = qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString&) {});
        qt_.emplace(count_, arguments_);
        qInstallMessageHandler(handler);

        // Qt has just adopted the user's locale, in which printf may write "1,5".
        std::setlocale(LC_NUMERIC, "C");
        std::setlocale(LC_TIME, "C");
        QApplication::setQuitOnLastWindowClosed(false);
        requested_exit.reset();
        Box_Presenter_Set(Present_Qt_Box);
    }

    ~Qt_Application() override {
        Box_Presenter_Set(nullptr);
        Delete_Client_Widgets();
    }

    int Run() override {
        if (!requested_exit) QApplication::exec();
        return std::exchange(requested_exit, std::nullopt).value_or(0);
    }

    void Deliver_Events() override {
        QApplication::processEvents();
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

private:
    // Qt keeps referring to its arguments.
    std::string name_;
    std::string option_ = "-platform";
    std::string platforms_ = Platforms_To_Try();
    char* arguments_[4] = {name_.data(), option_.data(), platforms_.data(), nullptr};
    int count_ = 3;
    std::optional<QApplication> qt_;
};

}  // namespace

std::unique_ptr<Application> Application::Start(std::string_view name) {
    if (QCoreApplication::instance()) return nullptr;
    auto application = std::make_unique<Qt_Application>(name);
    if (QApplication::platformName() == Last_Resort) return nullptr;
    return application;
}

void Application_Quit(int exit_code) {
    requested_exit = exit_code;
    QCoreApplication::exit(exit_code);
}

void Application_Post(std::function<void()> action) {
    // Posted events of one thread are delivered in the order of posting, whatever their receiver.
    if (QCoreApplication* application = QCoreApplication::instance()) {
        QMetaObject::invokeMethod(application, std::move(action), Qt::QueuedConnection);
    }
}

void Application_Post_After(int milliseconds, std::function<void()> action) {
    if (QCoreApplication* application = QCoreApplication::instance()) {
        QTimer::singleShot(milliseconds, application, std::move(action));
    }
}

bool Has_Display() { return qobject_cast<QApplication*>(QCoreApplication::instance()) != nullptr; }

}  // namespace pelm
