#include "platform/qt/picture_module.h"

#include <QBuffer>
#include <QImage>
#include <QImageReader>
#include <algorithm>
#include <array>
#include <cstdio>
#include <cstring>
#include <limits>
#include <string_view>

namespace pelm {
namespace {

/// The format is always named, so that no other plug-in that happens to be installed sees a file.
constexpr std::pair<std::string_view, const char*> Signatures[] = {
    {"BM", "bmp"}, {"GIF8", "gif"}, {"\x89PNG", "png"}, {"\xFF\xD8\xFF", "jpeg"}};

/// Keeps what the decoders would print while it lives. Qt's messages pass a handler, but libpng writes its errors
/// straight to `stderr`, which glibc lets a program replace.
class Remarks {
public:
    Remarks() : stream_(fmemopen(text_.data(), text_.size() - 1, "w")), handler_before_(qInstallMessageHandler(Print)) {
        if (stream_) stderr = stream_;
    }
    ~Remarks() {
        qInstallMessageHandler(handler_before_);
        stderr = stream_before_;
        if (stream_) std::fclose(stream_);
    }
    Remarks(const Remarks&) = delete;
    Remarks& operator=(const Remarks&) = delete;

    std::string First() {
        if (stream_) std::fflush(stream_);
        return {text_.data(), std::strcspn(text_.data(), "\n")};
    }

private:
    static void Print(QtMsgType, const QMessageLogContext&, const QString& text) {
        std::fprintf(stderr, "%s\n", qUtf8Printable(text));
    }

    std::array<char, 256> text_{};
    std::FILE* stream_before_ = stderr;
    std::FILE* stream_;
    QtMessageHandler handler_before_;
};

/// A reader of one file; it has no device when the format is none of ours.
class Reader {
public:
    explicit Reader(std::span<const uint8_t> file)
        : bytes_(QByteArray::fromRawData(reinterpret_cast<const char*>(file.data()), std::ssize(file))),
          device_(&bytes_) {
        device_.open(QIODevice::ReadOnly);
        reader_.setAutoDetectImageFormat(false);
        for (const auto& [signature, format] : Signatures) {
            if (!bytes_.startsWith(QByteArrayView(signature.data(), std::ssize(signature)))) continue;
            reader_.setFormat(format);
            reader_.setDevice(&device_);
        }
    }

    QImageReader* operator->() { return &reader_; }

private:
    QByteArray bytes_;
    QBuffer device_;
    QImageReader reader_;
};

std::optional<Picture_Size> Measure(std::span<const uint8_t> file) {
    const Remarks remarks;
    Reader reader(file);
    QSize size = reader->device() ? reader->size() : QSize();
    // A BMP whose rows are stored top first has a negative height, which the reader passes on as it stands.
    if (size.height() < 0 && size.height() != std::numeric_limits<int>::min()) size.setHeight(-size.height());
    if (size.isEmpty()) return std::nullopt;
    return Picture_Size{size.width(), size.height()};
}

Picture_Outcome Decode(std::span<const uint8_t> file, Picture_Size size, std::span<uint8_t> rgba) {
    // In megabytes: room for this picture at 16 bits a sample, and for no larger one.
    QImageReader::setAllocationLimit(static_cast<int>(rgba.size() >> 19) + 1);
    Remarks remarks;
    Reader reader(file);
    // The runs of a BMP may leave pixels unset, which the reader would leave as its memory held them.
    QImage decoded;
    if (const QImage::Format format = reader->imageFormat(); format != QImage::Format_Invalid) {
        decoded = QImage(size.columns, size.rows, format);
        decoded.fill(0);
    }
    if (!reader->read(&decoded)) decoded = QImage();
    const QImage image = decoded.convertToFormat(QImage::Format_RGBA8888);
    const std::string remark = remarks.First();
    if (image.isNull()) return {false, remark.empty() ? reader->errorString().toStdString() : remark};
    if (remark.starts_with("Corrupt JPEG data")) return {false, remark};  // the decoder has made up pixels
    if (image.size() != QSize(size.columns, size.rows) || image.sizeInBytes() != std::ssize(rgba)) {
        return {false, "its size is not that of its header"};
    }
    std::copy_n(image.constBits(), rgba.size(), rgba.data());
    return {true, remark};
}

constexpr Picture_Decoders Decoders{Measure, Decode};

}  // namespace
}  // namespace pelm

extern "C" const pelm::Picture_Decoders* pelm_picture_decoders() { return &pelm::Decoders; }
