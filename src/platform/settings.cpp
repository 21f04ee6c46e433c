#include "platform/settings.h"

#include <QSettings>

#include "platform/system_error.h"

namespace pelm {
namespace {

QString To_Qt(std::string_view text) { return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())); }

QSettings Store() { return {QSettings::IniFormat, QSettings::UserScope, "Pelmarinth", "settings"}; }

QString Entry(std::string_view key, std::string_view name) {
    return To_Qt(key) + '/' + To_Qt(name.empty() ? "Default" : name);
}

bool Fail(const QSettings& store) {
    switch (store.status()) {
        case QSettings::AccessError: Last_Error_Set(System_Error::Access_Denied); break;
        case QSettings::FormatError: Last_Error_Set(System_Error::Invalid_Data); break;
        case QSettings::NoError: Last_Error_Set(System_Error::Not_Found); break;
    }
    return false;
}

}  // namespace

bool Settings_Key_Exists(std::string_view key) {
    QSettings store = Store();
    store.beginGroup(To_Qt(key));
    return !store.allKeys().empty() || Fail(store);
}

std::optional<std::string> Settings_Get(std::string_view key, std::string_view name) {
    const QSettings store = Store();
    const QVariant value = store.value(Entry(key, name));
    // A value written by hand, with a comma and no quotes, comes back as a list.
    if (value.isValid()) return value.toStringList().join(',').toStdString();
    Fail(store);
    return std::nullopt;
}

bool Settings_Set(std::string_view key, std::string_view name, std::string_view value) {
    QSettings store = Store();
    store.setValue(Entry(key, name), To_Qt(value));
    store.sync();
    return store.status() == QSettings::NoError || Fail(store);
}

}  // namespace pelm
