#include "platform/font.h"

#include <QFontMetrics>

#include "platform/qt/display.h"

namespace pelm {
namespace {

constexpr char Stock_Face[] = "Arial";
constexpr int Tallest_Font = 4096;

}  // namespace

std::optional<Font> Font::Create(std::string_view face, int height, bool bold, bool italic) {
    if (!Has_Display() || face.empty() || height < 1 || height > Tallest_Font) return std::nullopt;
    Font font;
    font.face_ = face;
    font.height_ = height;
    font.bold_ = bold;
    font.italic_ = italic;
    return font;
}

int Font::Line_Height() const { return Has_Display() ? QFontMetrics(To_Qt_Font(*this)).height() : 0; }

int Font::Average_Width() const { return Has_Display() ? QFontMetrics(To_Qt_Font(*this)).averageCharWidth() : 0; }

int Font::Text_Width(std::string_view text) const {
    return Has_Display() ? QFontMetrics(To_Qt_Font(*this)).horizontalAdvance(To_Qt_Line(text)) : 0;
}

QString To_Qt_Text(std::string_view text) {
    QString result;
    result.reserve(static_cast<qsizetype>(text.size()));
    while (!text.empty()) {
        const size_t size = Character_Size(text);
        if (size == 1) {
            result += QLatin1Char(text.front());
        } else {
            result += QString::fromUtf8(text.data(), static_cast<qsizetype>(size));
        }
        text.remove_prefix(size);
    }
    return result;
}

QString To_Qt_Line(std::string_view text) {
    QString line = To_Qt_Text(text);
    for (QChar& character : line) {
        if (character.category() == QChar::Other_Control) character = u' ';
    }
    return line;
}

QFont To_Qt_Font(const Font& font) {
    QFont result(To_Qt_Text(font.Is_Stock() ? Stock_Face : std::string_view(font.Face())));
    result.setPixelSize(font.Height());
    result.setBold(font.Bold());
    result.setItalic(font.Italic());
    // Whole-pixel advances and no kerning: a text is as wide as its pieces together.
    result.setHintingPreference(QFont::PreferFullHinting);
    result.setKerning(false);
    return result;
}

}  // namespace pelm
