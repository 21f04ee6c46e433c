#include "colour_maps/dsr_maps.h"

#include <algorithm>
#include <initializer_list>
#include <span>
#include <utility>

#include "foundation/background.h"
#include "foundation/flags.h"
#include "foundation/message.h"

namespace pelm {
namespace {

constexpr DSR_Color Black{};
constexpr int Block = 8;
constexpr int Echo_Levels = 200;  // grey values from here on are annotations, which no colour covers

/// Gives `width` entries each to the colours in turn.
void Paint(DSR_Color_Map& map, int first, std::span<const DSR_Color> colours, int width) {
    for (const DSR_Color& colour : colours) {
        std::fill_n(map.begin() + first, width, colour);
        first += width;
    }
}

void Fill(DSR_Color_Map& map, int first, int last, DSR_Color colour) {
    std::fill(map.begin() + first, map.begin() + last + 1, colour);
}

// The grey map

constexpr DSR_Color Annotation_Greens[] = {{32, 80, 53},  {31, 87, 54},  {31, 95, 54},  {30, 102, 55},
                                           {29, 110, 56}, {29, 117, 57}, {28, 124, 57}, {27, 132, 58},
                                           {27, 139, 59}, {26, 147, 60}, {26, 154, 60}, {25, 161, 61}};
constexpr DSR_Color Annotation_Pairs[] = {{63, 63, 63},    {180, 180, 180}, {45, 60, 86},   {255, 255, 255},
                                          {140, 140, 140}, {18, 18, 18},    {90, 255, 255}, {255, 255, 255},
                                          {140, 140, 140}, {63, 63, 63},    {63, 63, 63},   {63, 63, 63}};

DSR_Color_Map Gray_Map() {
    DSR_Color_Map map;
    for (int i = 0; i < Echo_Levels; ++i) {
        const auto level = static_cast<uint8_t>(i * 256 / Echo_Levels);
        map[i] = {level, level, level};
    }
    Fill(map, 200, 201, {34, 34, 34});
    Fill(map, 202, 205, {255, 100, 65});
    map[204].green = 124;
    Paint(map, 206, Annotation_Greens, 1);
    Paint(map, 218, Annotation_Greens, 1);
    Paint(map, 230, Annotation_Pairs, 2);
    for (DSR_Color& entry : map) entry.threshold = 255;
    Fill(map, 254, 255, {Background_R, Background_G, Background_B, 0});
    return map;
}

// Thresholds

/// Holds from its first entry up to the next run.
struct Threshold_Run {
    int first;
    uint8_t threshold;
};
using Thresholds = std::span<const Threshold_Run>;

// clang-format off
constexpr Threshold_Run Fine[] = {
    {1, 199}, {4, 191}, {13, 175}, {22, 159}, {41, 143}, {50, 127}, {59, 111}, {68, 95}, {77, 79}, {96, 63}, {105, 47},
    {114, 31}, {123, 15}, {128, 0}, {129, 15}, {134, 31}, {143, 47}, {152, 63}, {161, 79}, {180, 95}, {189, 111},
    {198, 127}, {207, 143}, {216, 159}, {235, 175}, {244, 191}};
constexpr Threshold_Run Blocked[] = {
    {1, 199}, {16, 191}, {24, 175}, {32, 159}, {48, 143}, {56, 127}, {64, 111}, {72, 95}, {80, 79}, {96, 63}, {104, 47},
    {112, 31}, {120, 15}, {128, 0}, {136, 15}, {144, 31}, {152, 47}, {160, 63}, {168, 79}, {184, 95}, {192, 111},
    {200, 127}, {208, 143}, {216, 159}, {232, 175}, {240, 191}};
constexpr Threshold_Run Rising[] = {
    {4, 15}, {14, 31}, {32, 47}, {50, 63}, {68, 79}, {105, 95}, {123, 111}, {142, 127}, {160, 143}, {178, 159},
    {215, 175}, {233, 191}};
constexpr Threshold_Run Rising_In_Tens[] = {
    {4, 20}, {14, 40}, {32, 50}, {50, 70}, {68, 80}, {105, 100}, {123, 120}, {142, 130}, {160, 150}, {178, 160},
    {215, 180}, {233, 200}};
// clang-format on
constexpr Threshold_Run Over_All_Echoes[] = {{0, Echo_Levels}};
constexpr Thresholds Never;

/// Black is always transparent.
void Set_Thresholds(DSR_Color_Map& map, Thresholds runs) {
    for (size_t run = 0; run < runs.size(); ++run) {
        const int end = run + 1 < runs.size() ? runs[run + 1].first : static_cast<int>(map.size());
        for (int i = runs[run].first; i < end; ++i) {
            if (map[i] != Black) map[i].threshold = runs[run].threshold;
        }
    }
}

// The Color Flow maps

enum class Layout {
    Two_Sided,      ///< a ramp for each direction of flow; colours at 1, 127, 129 and 255
    Blocks,         ///< the same in blocks of eight, with green rising in each; colours at 8, 127, 136 and 255
    Padded_Blocks,  ///< and entries 1 to 7 repeat entry 8
    One_Sided,      ///< colours at 4, 128 and 255
};

struct Flow_Colours {
    Layout layout;
    std::array<DSR_Color, 4> stops;
    int green_step = 2;  ///< from entry to entry within a block
};

constexpr DSR_Color Red_For_Blue(DSR_Color colour) { return {colour.blue, colour.green, colour.red}; }

constexpr Flow_Colours Red_For_Blue(Flow_Colours colours) {
    for (DSR_Color& stop : colours.stops) stop = Red_For_Blue(stop);
    return colours;
}

using enum Layout;

constexpr DSR_Color A_Slow{9, 3, 0}, A_Fast{251, 240, 0};
constexpr DSR_Color H_Slow{20, 11, 70}, H_Fast{235, 253, 250};
constexpr Flow_Colours Colours_A{Two_Sided, {{{0, 240, 251}, {0, 3, 51}, A_Slow, A_Fast}}};
constexpr Flow_Colours Colours_H{Two_Sided, {H_Fast, H_Slow, Red_For_Blue(H_Slow), Red_For_Blue(H_Fast)}};
constexpr Flow_Colours Colours_I{Padded_Blocks, {{{246, 255, 244}, {19, 65, 7}, {64, 0, 18}, {249, 252, 215}}}, 1};
constexpr Flow_Colours Colours_J{Two_Sided, {{{75, 147, 85}, {18, 3, 23}, A_Slow, A_Fast}}};
constexpr Flow_Colours Colours_Y{One_Sided, {{{28, 2, 2}, {143, 111, 54}, {235, 235, 197}}}};
constexpr Flow_Colours Colours_Z{One_Sided, {{{5, 9, 36}, {224, 223, 105}, {55, 18, 96}}}};

struct Flow_Map {
    char letter;
    Thresholds thresholds;
    Flow_Colours colours;
};

constexpr Flow_Map Flow_Maps[] = {
    {'A', Fine, Colours_A},
    {'B', Blocked, {Padded_Blocks, {{{22, 75, 218}, {2, 17, 18}, {8, 0, 1}, {226, 238, 62}}}}},
    {'C', Blocked, {Padded_Blocks, {{{2, 43, 255}, {2, 17, 0}, {6, 0, 2}, {245, 227, 2}}}}},
    {'D', Blocked, {Blocks, {{{0, 0, 249}, {0, 30, 0}, {22, 0, 0}, {255, 250, 0}}}}},
    {'E', Rising, {One_Sided, {{{11, 5, 19}, {224, 103, 96}, {251, 221, 132}}}}},
    {'F', Rising, {One_Sided, {{{22, 18, 58}, {215, 113, 22}, {252, 215, 73}}}}},
    {'G', Rising, {One_Sided, {{{49, 13, 7}, {154, 54, 19}, {255, 219, 41}}}}},
    {'H', Fine, Colours_H},
    {'I', Blocked, Colours_I},
    {'J', Fine, Colours_J},
    {'K', Fine, {Two_Sided, {{{78, 182, 227}, {9, 3, 61}, {105, 0, 0}, {253, 234, 77}}}}},
    {'L', Fine, {Two_Sided, {{{2, 173, 123}, {8, 6, 91}, {77, 14, 17}, {252, 143, 60}}}}},
    {'M', Fine, {Two_Sided, {{{106, 230, 249}, {0, 0, 27}, {53, 0, 0}, {252, 249, 0}}}}},
    {'N', Never, Red_For_Blue(Colours_A)},
    {'O', Never, {Blocks, {{{22, 74, 213}, {4, 24, 26}, {19, 1, 4}, {223, 239, 59}}}}},
    {'P', Never, {Blocks, {{{2, 40, 236}, {2, 18, 1}, {12, 0, 2}, {226, 210, 2}}}}},
    {'Q', Fine, {Two_Sided, {{{61, 118, 232}, {11, 8, 42}, {68, 0, 20}, {253, 77, 95}}}}},
    {'R', Rising, {One_Sided, {{{49, 0, 3}, {241, 95, 117}, {232, 223, 208}}}}},
    {'S', Rising, {One_Sided, {{{2, 2, 2}, {126, 126, 126}, {253, 253, 253}}}}},
    {'T', Fine, {Two_Sided, {{{175, 227, 250}, {20, 10, 70}, {70, 13, 1}, {250, 253, 199}}}}},
    {'U', Never, Colours_H},
    {'V', Never, Colours_I},
    {'W', Never, Colours_J},
    {'X', Fine, {Two_Sided, {A_Fast, A_Slow, A_Slow, A_Fast}}},
    {'Y', Rising, Colours_Y},
    {'Z', Rising, Colours_Z},
};

/// Rounds alike from either end, so that mirrored stops give mirrored ramps.
DSR_Color Blend(DSR_Color from, DSR_Color to, int step, int steps) {
    const auto mix = [&](int a, int b) {
        return static_cast<uint8_t>((a * (steps - step) + b * step + steps / 2) / steps);
    };
    return {mix(from.red, to.red), mix(from.green, to.green), mix(from.blue, to.blue)};
}

void Ramp(DSR_Color_Map& map, int first, int last, DSR_Color from, DSR_Color to) {
    for (int i = first; i <= last; ++i) map[i] = Blend(from, to, i - first, last - first);
}

void Block_Ramp(DSR_Color_Map& map, int first, int last, DSR_Color from, DSR_Color to, int green_step) {
    to.green -= (Block - 1) * green_step;  // from the last entry of its block to the first
    for (int i = first; i <= last; ++i) {
        map[i] = Blend(from, to, (i - first) / Block, (last - first) / Block);
        map[i].green = static_cast<uint8_t>(std::min(map[i].green + i % Block * green_step, 255));
    }
}

DSR_Color_Map Ramp_Map(const Flow_Colours& colours, Thresholds thresholds) {
    const auto& stops = colours.stops;
    DSR_Color_Map map;
    switch (colours.layout) {
        case Two_Sided:
            Ramp(map, 1, 127, stops[0], stops[1]);
            Ramp(map, 129, 255, stops[2], stops[3]);
            break;
        case Padded_Blocks: Fill(map, 1, 7, stops[0]); [[fallthrough]];
        case Blocks:
            Block_Ramp(map, 8, 127, stops[0], stops[1], colours.green_step);
            Block_Ramp(map, 136, 255, stops[2], stops[3], colours.green_step);
            break;
        case One_Sided:
            Ramp(map, 4, 128, stops[0], stops[1]);
            Ramp(map, 128, 255, stops[1], stops[2]);
            break;
    }
    Set_Thresholds(map, thresholds);
    return map;
}

DSR_Color_Map Color_Flow_Map(const Flow_Map& flow) {
    DSR_Color_Map map = Ramp_Map(flow.colours, flow.thresholds);
    // Two maps stray from the thresholds of their kind.
    if (flow.letter == 'D') {
        for (DSR_Color& entry : std::span(map).last(Block)) entry.threshold = 199;
    } else if (flow.letter == 'S') {
        map[226].threshold = 176;
        map[245].threshold = 192;
    }
    return map;
}

// The AQ and CK maps, which give each colour two entries

DSR_Color_Map AQ_Map(DSR_Color blood) {
    using Row = std::array<uint8_t, 12>;
    static constexpr Row High{55, 65, 74, 84, 93, 104, 113, 123, 133, 141, 151, 161};
    static constexpr Row Low{19, 20, 20, 21, 21, 22, 22, 23, 23, 23, 23, 24};
    static constexpr Row Lime{28, 31, 34, 37, 39, 42, 45, 48, 50, 53, 55, 58};
    static constexpr Row Rust{32, 37, 40, 45, 48, 53, 56, 61, 64, 67, 71, 75};
    static constexpr Row Teal{52, 61, 70, 79, 87, 97, 105, 115, 124, 131, 140, 149};
    static constexpr Row Azure{37, 43, 47, 52, 57, 63, 67, 73, 78, 82, 87, 92};
    static constexpr Row Grey{46, 54, 61, 68, 75, 83, 90, 98, 105, 112, 119, 127};
    static constexpr Row Ramps[][3] = {{Lime, High, Low}, {Low, Low, High},   {High, Rust, Low},
                                       {Low, Teal, Teal}, {Low, Azure, High}, {Grey, Grey, Grey}};
    DSR_Color_Map map;
    Fill(map, 2, 3, blood);
    Fill(map, 4, 21, {48, 75, 150});
    int at = 32;
    for (const auto& [red, green, blue] : Ramps) {
        for (size_t k = 0; k < red.size(); ++k, at += 2) Fill(map, at, at + 1, {red[k], green[k], blue[k]});
    }
    Fill(map, 176, 177, {25, 27, 25});
    Set_Thresholds(map, Over_All_Echoes);
    return map;
}

// clang-format off
constexpr DSR_Color Systole[] = {
    {0, 109, 238}, {0, 174, 238}, {0, 238, 238}, {0, 217, 152}, {0, 195, 66}, {0, 174, 0}, {55, 185, 0}, {131, 195, 0},
    {206, 206, 0}, {217, 152, 0}, {228, 98, 0}};
constexpr std::array<DSR_Color, 19> Expansion{{
    {238, 88, 0}, {228, 115, 0}, {217, 142, 0}, {206, 168, 0}, {195, 195, 0}, {142, 190, 0}, {88, 185, 0}, {34, 179, 0},
    {0, 174, 0}, {0, 190, 45}, {0, 206, 109}, {0, 222, 174}, {0, 238, 238}, {0, 217, 238}, {0, 195, 238}, {0, 174, 238},
    {0, 152, 238}, {0, 131, 238}, {0, 109, 238}}};
// clang-format on
constexpr auto Contraction = [] {
    auto colours = Expansion;
    std::reverse(colours.begin(), colours.end());
    return colours;
}();

/// `dyskinesis` lists the ranges of plain blue, which take the place of the sequence's third copy.
DSR_Color_Map CK_Map(std::span<const DSR_Color> sequence, std::initializer_list<std::pair<int, int>> dyskinesis = {}) {
    DSR_Color_Map map;
    for (const int first : {26, 64, 138}) Paint(map, first, sequence, 2);
    for (const auto& [first, last] : dyskinesis) Fill(map, first, last, {0, 0, 238});
    Set_Thresholds(map, Over_All_Echoes);
    return map;
}

// clang-format off
constexpr DSR_Color Default_Blocks[] = {
    {0, 0, 0, 0},       {249, 232, 0, 200}, {238, 195, 0, 200}, {226, 162, 0, 180},
    {214, 133, 0, 160}, {202, 107, 0, 160}, {189, 85, 0, 150},  {176, 65, 0, 130},
    {162, 50, 0, 120},  {149, 36, 0, 100},  {135, 25, 0, 80},   {121, 16, 0, 80},
    {106, 11, 0, 70},   {91, 5, 0, 50},     {76, 4, 0, 40},     {60, 3, 0, 20},
    {0, 0, 0, 0},       {0, 3, 22, 20},     {0, 4, 44, 40},     {0, 6, 65, 50},
    {0, 11, 85, 70},    {0, 18, 105, 80},   {0, 27, 123, 80},   {0, 38, 141, 100},
    {0, 53, 158, 120},  {0, 70, 174, 130},  {0, 92, 190, 150},  {0, 115, 204, 160},
    {0, 144, 218, 160}, {0, 175, 231, 180}, {0, 211, 243, 200}, {0, 250, 255, 200}};
// clang-format on

DSR_Color_Map Default_Map() {
    DSR_Color_Map map;
    Paint(map, 0, Default_Blocks, Block);
    return map;
}

}  // namespace

const DSR_Color_Map& DSR_Gray_Map_Get() {
    static const DSR_Color_Map map = Gray_Map();
    return map;
}

DSR_Color_Map DSR_Color_Map_Get(DSR_Map_Code code) {
    using enum DSR_Map_Code;
    if (code <= Color_Flow_Z) return Color_Flow_Map(Flow_Maps[To_Number(code)]);
    if (code >= Inverted_Color_Flow_A && code <= Inverted_Color_Flow_Z) {
        return Color_Flow_Map(Flow_Maps[To_Number(code) - To_Number(Inverted_Color_Flow_A)]);
    }
    switch (code) {
        case AQ_Blood: return AQ_Map({0, 0, 255});
        case AQ_Border: return AQ_Map(Black);
        case CK_Systole_Dyskinesis: return CK_Map(Systole, {{120, 131}, {138, 159}});
        case CK_Systole: return CK_Map(Systole);
        case CK_Expand_Dyskinesis: return CK_Map(Expansion, {{120, 175}});
        case CK_Expand: return CK_Map(Expansion);
        case CK_Contract: return CK_Map(Contraction);
        case CK_Contract_Dyskinesis: return CK_Map(Contraction, {{120, 175}});
        case Angio_Contrast_Y: return Ramp_Map(Red_For_Blue(Colours_Y), Rising_In_Tens);
        case Angio_Contrast_Z: return Ramp_Map(Red_For_Blue(Colours_Z), Rising_In_Tens);
        default:
            Error_Fct(Main_Window, Warning_Level,
                      "    " MARK_BOLD MARK_YELLOW "Warning:" MARK_BLACK " Unknow color map (#%d)", To_Number(code));
            return Default_Map();
    }
}

}  // namespace pelm
