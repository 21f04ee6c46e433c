#include "platform/picture.h"

#include <QBuffer>
#include <QImage>
#include <QImageReader>
#include <algorithm>
#include <string_view>

namespace pelm {
namespace {

/// The format is always named, so that no other plug-in that happens to be installed sees a file.
constexpr std::pair<std::string_view, const char*> Signatures[] = {
    {"BM", "bmp"}, {"GIF8", "gif"}, {"\x89PNG", "png"}, {"\xFF\xD8\xFF", "jpeg"}};

std::string First_Remark;

/// A reader of one file. While it lives, what the decoders would print is kept instead.
class Reader {
public:
    explicit Reader(std::span<const uint8_t> file)
        : bytes_(QByteArray::fromRawData(reinterpret_cast<const char*>(file.data()), std::ssize(file))),
          device_(&bytes_),
          handler_before_(qInstallMessageHandler(Keep_Remark)) {
        First_Remark.clear();
        device_.open(QIODevice::ReadOnly);
        reader_.setAutoDetectImageFormat(false);
        for (const auto& [signature, format] : Signatures) {
            if (!bytes_.startsWith(QByteArrayView(signature.data(), std::ssize(signature)))) continue;
            reader_.setFormat(format);
            reader_.setDevice(&device_);
        }
    }
    ~Reader() { qInstallMessageHandler(handler_before_); }
    Reader(const Reader&) = delete;
    Reader& operator=(const Reader&) = delete;

    QImageReader* operator->() { return &reader_; }

private:
    static void Keep_Remark(QtMsgType, const QMessageLogContext&, const QString& text) {
        if (First_Remark.empty()) First_Remark = text.toStdString();
    }

    QByteArray bytes_;
    QBuffer device_;
    QtMessageHandler handler_before_;
    QImageReader reader_;
};

}  // namespace

std::optional<Picture_Size> Picture_Measure(std::span<const uint8_t> file) {
    Reader reader(file);
    const QSize size = reader->device() ? reader->size() : QSize();
    if (size.isEmpty()) return std::nullopt;
    return Picture_Size{size.width(), size.height()};
}

Picture_Outcome Picture_Decode(std::span<const uint8_t> file, Picture_Size size, std::span<uint8_t> rgba) {
    // In megabytes: room for this picture at 16 bits a sample, and for no larger one.
    QImageReader::setAllocationLimit(static_cast<int>(rgba.size() >> 19) + 1);
    Reader reader(file);
    const QImage image = reader->read().convertToFormat(QImage::Format_RGBA8888);
    if (image.isNull()) return {false, First_Remark.empty() ? reader->errorString().toStdString() : First_Remark};
    if (image.size() != QSize(size.columns, size.rows) || image.sizeInBytes() != std::ssize(rgba)) {
        return {false, "its size is not that of its header"};
    }
    std::copy_n(image.constBits(), rgba.size(), rgba.data());
    return {true, First_Remark};
}

}  // namespace pelm
