/*
 * Lays out GBK text with inline tags, and either draws it into a 32-bit BGRA buffer or measures
 * it. When drawing, each line is walked twice. The layout pass (m_drawing and m_measuring both
 * false) finds the line's height and where it ends. RewindLine then returns to the line start with
 * m_drawing set, so the same bytes are drawn against that height, and NewLine moves on to the next
 * line. Measuring skips the second pass and advances lines directly; tags change m_style as they
 * are met, and m_saved, the style at the start of the call, is restored when Layout returns.
 */
#include "engine/text/TextRenderer.h"

#include "engine/core/EngineDailyLog.h"
#include "engine/core/EngineFiles.h"
#include "engine/core/EngineParse.h"
#include "platform/FontRenderer.h"
#include "platform/Gbk.h"

#include <algorithm>
#include <cstring>

namespace engine {

namespace {

// Layout targets of the measuring operations: wide and high enough never to
// wrap or stop.
constexpr int kMeasureWidth = 9999999;
constexpr int kMeasureHeight = 999999;

// Only a plain space counts as blank inside a tag; a tab stays part of the key or value.
bool IsTagSpace(char c)
{
    return c == ' ';
}

} // namespace

TextRenderer::TextRenderer() = default;

TextRenderer::~TextRenderer()
{
    // Destroy only drops the font, so running it again here after an explicit Destroy does nothing
    // more.
    Destroy();
}

void TextRenderer::Init()
{
    m_style = TextStyle {};
    m_font = std::make_unique<platform::FontRenderer>();
    // Init starts from 12-pixel, weight-400 text in its default face; a failed selection leaves
    // m_font null, and DrawGlyph then advances the pen without rendering anything.
    if (!m_font->SelectFont(12, 400, "宋体", false, false)) {
        // No font at all: the renderer still lays text out and measures it.
        EngineDailyLog("字体创建错误，m_hBitmap==NULL||m_data==NULL");
        ShowLastErrorBox("字体创建");
        m_font.reset();
    } else {
        // Applies the choice made by EnableGlyphCache before Init, so the setting carries over to
        // a newly made font.
        m_font->EnableGlyphCache(m_cacheGlyphs);
    }
    // Cleared so the next SelectFont applies its arguments instead of matching the default style
    // and returning early.
    m_fontSelected = false;
    SetColour(kDefaultTextColour);
    m_style.charSpacing = 0;
    m_style.rowSpacing = 0;
    ClearTagList();
    m_lineStartStyle = TextStyle {};
}

void TextRenderer::Destroy()
{
    m_font.reset();
    m_fontSelected = false;
}

void TextRenderer::EnableGlyphCache(bool enable)
{
    m_cacheGlyphs = enable;
    if (m_font)
        m_font->EnableGlyphCache(enable);
}

// Style.

void TextRenderer::SelectFont(int size, int weight, std::string_view face, int italic, int underline)
{
    size_t faceLength = face.size();
    // A face too long for TextStyle is first cut the way SetFace cuts it, so the unchanged-font
    // comparison below can match a face that was stored cut.
    if (faceLength >= kTextFaceBytes) {
        TextStyle cut;
        cut.SetFace(face);
        face = std::string_view(face.data(), cut.Face().size());
    }
    if (m_fontSelected && size == m_style.size && weight == m_style.weight && italic == m_style.italic
        && underline == m_style.underline && face == m_style.Face())
        return;
    // Sizes above kMaxTextSize become kMaxTextSize, which Layout treats as too large to lay out;
    // negative sizes become 0.
    size = std::clamp(size, 0, kMaxTextSize);
    m_style.size = size;
    m_style.fullAdvance = size;
    m_style.weight = weight;
    m_style.italic = italic;
    m_style.underline = underline;
    m_style.SetFace(face);
    if (m_font)
        m_font->SelectFont(size, weight, m_style.Face(), italic != 0, underline != 0);
    m_fontSelected = true;
    UpdateLineMetrics();
}

int TextRenderer::SetStyle(const TextStyle& style)
{
    // The font is reselected only if size, weight, face or flags differ; the whole style is then
    // copied in, and the size is held to kMaxTextSize again because the copy overwrote it.
    SelectFont(style.size, style.weight, style.Face(), style.italic, style.underline);
    SetColour(style.colour);
    m_style = style;
    m_style.size = std::min(m_style.size, kMaxTextSize);
    m_style.fullAdvance = m_style.size;
    UpdateLineMetrics();
    return static_cast<int>(m_style.colour & 0xff);
}

int TextRenderer::SetColour(uint32_t colour)
{
    m_style.colour = colour;
    // Colours are 0x00BBGGRR: for 0x00FF8000, blue is 0xFF, green 0x80 and red 0x00. The return
    // value is the red byte.
    m_blue = static_cast<uint8_t>(colour >> 16);
    m_green = static_cast<uint8_t>(colour >> 8);
    m_red = static_cast<uint8_t>(colour);
    return static_cast<int>(colour & 0xff);
}

void TextRenderer::SetFontSize(int size)
{
    // Italic and underline are passed as 0, so a size change also turns them off while weight and
    // face are kept.
    SelectFont(size, m_style.weight, m_style.Face(), 0, 0);
}

void TextRenderer::UpdateLineMetrics()
{
    m_style.fullAdvance = m_style.size;
    // Half-width characters advance by half the size, rounded up: size 13 gives 7.
    m_halfAdvance = (m_style.size + 1) / 2;
}

// Drawing and measuring.

int TextRenderer::DrawText(uint8_t* target, int width, int height, int x, int y, std::string_view text)
{
    return Layout(target, width, height, x, y, text, false);
}

void TextRenderer::MeasureText(int x, int y, std::string_view text, int& width, int& height)
{
    // The measuring target never wraps, so height is the bottom of the last line and width the
    // widest pen position reached plus the right margin.
    height = Layout(nullptr, kMeasureWidth, kMeasureHeight, x, y, text, true);
    width = m_maxX;
}

int TextRenderer::MeasureHeight(int width, std::string_view text)
{
    // The given width wraps the text as drawing would, and only the resulting height is returned.
    return Layout(nullptr, width, kMeasureHeight, 0, 0, text, true);
}

int TextRenderer::Layout(uint8_t* target, int width, int height, int x, int y, std::string_view text, bool measuring)
{
    // m_written gathers the box of pixels that BlendGlyph touches during this call.
    m_written = {};
    // No font can be made this large: nothing to lay out.
    if (m_style.size >= kMaxTextSize) {
        m_maxX = x;
        return y;
    }
    m_index = 0;
    m_target = target;
    m_width = width;
    m_height = height;
    m_measuring = measuring;
    m_maxX = 0;
    // Style changes made by tags last only for this call, because m_saved is written back at the
    // end.
    m_saved = m_style;
    UpdateLineMetrics();
    SetColour(m_style.colour);
    m_penX = x;
    // A start left of the left margin is moved onto it; later lines start at the margin itself.
    if (m_style.leftMargin > 0 && x < m_style.leftMargin)
        m_penX = m_style.leftMargin;
    m_lineTop = y;
    m_lineStartX = m_penX;
    // A line starts one pixel high, and DrawGlyph raises it to the largest size met on it.
    m_lineHeight = 1;
    m_lineBottom = y + 1;
    m_lineStartIndex = 0;
    m_lineHasGlyph = false;
    m_drawing = false;
    m_lineStartStyle = m_style;

    const size_t length = text.size();
    bool stopped = false;
    m_idleLines = 0;
    while (m_index < length && !stopped) {
        const uint8_t byte = static_cast<uint8_t>(text[m_index]);
        if (byte == '\n') {
            ++m_index;
            // A newline met while drawing counts as progress, so the idle-line count starts over.
            if (m_drawing)
                m_idleLines = 0;
            NewLine();
            continue;
        }
        if (byte == '<') {
            size_t close = 0;
            // A tag must close within kMaxTagBytes bytes and before any NUL; "<>" (close of 1) is
            // not taken as a tag.
            for (size_t k = 1; k <= kMaxTagBytes && m_index + k < length; ++k) {
                char c = text[m_index + k];
                if (c == '\0')
                    break;
                if (c == '>') {
                    close = k;
                    break;
                }
            }
            if (close >= 2 && ParseTag(text.substr(m_index + 1, close - 1))) {
                m_index += close + 1;
                // A pen at or past the right limit (as the break tag leaves it) ends the line. In
                // the layout pass, a tag that ends the text also ends the line, so the line is
                // rewound and drawn.
                if (m_penX >= m_width - m_style.rightMargin
                    || (!m_drawing && !m_measuring && m_index >= length))
                    NewLine();
                continue;
            }
            // Not a tag: the '<' is drawn as a character.
        }

        const bool full = platform::Gbk::IsLeadByte(byte);
        // A lead byte that is the last byte of the text is taken on its own.
        const size_t bytes = full ? std::min<size_t>(2, length - m_index) : 1;
        const int advance = full ? m_style.size : m_halfAdvance;
        const int spacing = full ? 2 * m_style.charSpacing : m_style.charSpacing;
        // Wraps when the character and its spacing would cross the right margin: with width 100,
        // right margin 10, pen 84 and advance 12, 96 > 90, so it does not fit.
        if (m_width - m_style.rightMargin < m_penX + advance + spacing) {
            // Measuring places a character that cannot fit even at the
            // start of an empty line there anyway when the target holds it,
            // so that wrapping always makes progress. Drawing never puts it
            // into the margin: it wraps or stops as for any character, and
            // lines that take nothing end the draw.
            const bool emptyLine = !m_lineHasGlyph && m_penX == m_lineStartX;
            if (!(m_measuring && emptyLine && m_width >= m_penX + advance)) {
                // While a line is laid out, every way out hands the line to
                // its drawing pass, which meets the same place again and
                // decides there; so what came before a stop is still drawn.
                const bool layoutPass = !m_drawing && !m_measuring;
                // Stops when wrapping is off, or while drawing when another line at the current
                // size would pass the target's bottom.
                const bool stop = !m_style.wrap
                    || (m_drawing && m_height < m_lineTop + m_style.size + m_lineHeight + m_style.rowSpacing);
                if (!stop) {
                    // A drawn line that took nothing: twice in a row means
                    // the next line would start the same way again (a line
                    // of no height, a margin beyond the target), so stop.
                    if (!layoutPass)
                        m_idleLines = !m_lineHasGlyph && m_index == m_lineStartIndex ? m_idleLines + 1 : 0;
                    NewLine();
                    if (layoutPass || (m_idleLines < 2 && m_width >= m_penX + advance))
                        continue;
                } else if (layoutPass) {
                    RewindLine();
                    continue;
                }
                stopped = true;
                break;
            }
        }
        // Spacing goes only between characters, never before the first one on a line.
        if (m_penX != m_lineStartX)
            m_penX += spacing;
        DrawGlyph(text.substr(m_index, bytes));
        m_index += bytes;
        // m_maxX includes the right margin, so a measured width leaves room for it.
        m_maxX = std::max(m_maxX, m_penX + m_style.rightMargin);
        // No wrap or newline follows the last character, so the text's final line is handed to its
        // drawing pass here.
        if (m_index >= length && !m_drawing && !m_measuring)
            NewLine();
    }
    // The font is reselected from the restored style because tags may have changed it during the
    // call.
    m_style = m_saved;
    UpdateLineMetrics();
    SetColour(m_style.colour);
    if (m_font && m_fontSelected)
        m_font->SelectFont(m_style.size, m_style.weight, m_style.Face(), m_style.italic != 0, m_style.underline != 0);
    m_target = nullptr;
    m_finalHeight = m_lineBottom;
    return m_lineBottom;
}

void TextRenderer::NewLine()
{
    // In the layout pass a line end does not advance; it rewinds so the same line is drawn.
    if (!m_drawing && !m_measuring) {
        RewindLine();
        return;
    }
    m_lineTop += m_lineHeight + m_style.rowSpacing;
    m_penX = m_style.leftMargin;
    m_lineStartX = m_penX;
    // A drawn line starts as tall as the current size, so an empty line still takes that height. A
    // measured line starts one pixel high.
    m_lineHeight = m_measuring ? 1 : m_style.size;
    m_lineBottom = m_lineTop + m_lineHeight;
    m_lineStartIndex = m_index;
    m_lineStartStyle = m_style;
    m_lineHasGlyph = false;
    m_drawing = false;
}

void TextRenderer::RewindLine()
{
    // Restoring the line-start style makes the drawing pass meet the line's tags again in the same
    // order; m_lineHeight keeps the value the layout pass found.
    m_index = m_lineStartIndex;
    m_penX = m_lineStartX;
    SetStyle(m_lineStartStyle);
    m_lineHasGlyph = false;
    m_drawing = true;
}

void TextRenderer::DrawGlyph(std::string_view bytes)
{
    const int advance
        = platform::Gbk::IsLeadByte(static_cast<uint8_t>(bytes[0])) ? m_style.fullAdvance : m_halfAdvance;
    // Every glyph is drawn with its top at the line bottom minus its own size, so smaller text on
    // a line sits along the bottom of the tallest.
    if (m_lineHeight < m_style.size) {
        m_lineHeight = m_style.size;
        m_lineBottom = m_lineTop + m_style.size;
    }
    // Spaces are not rendered unless underlined, but they still advance the pen.
    const bool blankSpace = bytes[0] == ' ' && !m_style.underline;
    if (m_drawing && !blankSpace && m_target && m_font && m_fontSelected) {
        BlendGlyph(m_font->RenderGlyph(bytes), advance, m_lineBottom - m_style.size);
    }
    m_penX += advance;
    m_lineHasGlyph = true;
    if (m_drawing)
        m_idleLines = 0;
}

void TextRenderer::BlendGlyph(const platform::GlyphImage& glyph, int advance, int top)
{
    const int size = m_style.size;
    const int alpha = m_style.alpha;
    // Rows and columns are clipped to the target and to the glyph image; a negative pen or top
    // skips the part left of or above the target.
    const int rowEnd = std::min(size, m_height - top);
    const int columnStart = std::max(0, -m_penX);
    const int columnEnd = std::min({ advance, m_width - m_penX, glyph.width });
    const int rows = std::min(rowEnd, glyph.height);
    const int firstRow = std::max(0, -top);
    if (firstRow < rows && columnStart < columnEnd)
        GrowRect(m_written, Rect { m_penX + columnStart, top + firstRow, m_penX + columnEnd, top + rows });
    for (int i = firstRow; i < rows; ++i) {
        const uint8_t* coverage = glyph.coverage.data() + static_cast<size_t>(i) * glyph.width;
        const size_t rowBase = static_cast<size_t>(top + i) * static_cast<size_t>(m_width);
        for (int j = columnStart; j < columnEnd; ++j) {
            int k = coverage[j];
            if (k == 0)
                continue;
            if (alpha != 255)
                k = k * alpha >> 8;
            uint8_t* p = m_target + (rowBase + static_cast<size_t>(m_penX + j)) * 4;
            // A transparent target pixel takes the text colour, with the coverage as its alpha;
            // otherwise the colours are blended by coverage and the larger alpha is kept.
            if (p[3] == 0) {
                p[0] = m_blue;
                p[1] = m_green;
                p[2] = m_red;
                p[3] = static_cast<uint8_t>(k);
            } else {
                const int rest = 255 - k;
                p[0] = static_cast<uint8_t>((m_blue * k + p[0] * rest) >> 8);
                p[1] = static_cast<uint8_t>((m_green * k + p[1] * rest) >> 8);
                p[2] = static_cast<uint8_t>((m_red * k + p[2] * rest) >> 8);
                p[3] = static_cast<uint8_t>(std::max<int>(k, p[3]));
            }
        }
    }
}

// Tags.

bool TextRenderer::ParseTag(std::string_view content)
{
    // Content of kMaxTagBytes bytes or more is refused, so Layout draws it as characters.
    if (content.empty() || content.size() >= kMaxTagBytes)
        return false;
    std::string tag(content);
    // Lowercased, so tag keys match in any case.
    ToLowerAscii(tag);
    // The first word runs to ':' or the end.
    size_t start = 0;
    while (start < tag.size() && IsTagSpace(tag[start]))
        ++start;
    size_t colon = tag.find(':', start);
    std::string_view first = std::string_view(tag).substr(start, colon == std::string::npos ? std::string::npos : colon - start);
    // A script tag is stored whole, lowercased, in m_scriptTags and sets m_scriptIndex to 0; it
    // changes no style.
    if (first == "script") {
        m_scriptTags.push_back(tag);
        m_scriptIndex = 0;
        return true;
    }
    // A tag whose first word is "//" is consumed and applies nothing.
    if (first == "//")
        return true;

    bool applied = false;
    size_t i = 0;
    const size_t n = tag.size();
    // Pairs are key=value separated by ';', and a key without '=' gets an empty value. The first
    // pair ApplyTag refuses ends the parse. The tag counts only if an earlier pair applied, so
    // "<foo>" is drawn as text while "<size=14;foo>" is consumed.
    while (i < n) {
        while (i < n && (IsTagSpace(tag[i]) || tag[i] == ';'))
            ++i;
        size_t keyStart = i;
        while (i < n && tag[i] != '=' && !(tag[i] == ';' && i > keyStart))
            ++i;
        std::string_view key = std::string_view(tag).substr(keyStart, i - keyStart);
        std::string_view value;
        if (i < n) {
            while (i < n && (IsTagSpace(tag[i]) || tag[i] == '='))
                ++i;
            size_t valueStart = i;
            while (i < n && tag[i] != ';')
                ++i;
            value = std::string_view(tag).substr(valueStart, i - valueStart);
        }
        if (!ApplyTag(key, value))
            return applied;
        applied = true;
    }
    return applied;
}

bool TextRenderer::ApplyTag(std::string_view key, std::string_view value)
{
    const int number = ParseInt(value);
    // Spacings and margins from a text (which may come from another
    // player) are held to what a line could ever use, so that pen and line
    // arithmetic cannot overflow.
    const int pixels = std::clamp(number, -kMaxTextOffset, kMaxTextOffset);
    TextStyle& s = m_style;
    if (key == "color" || key == "c") {
        // Each colour tag saves the colour it replaces, so /color goes back one step rather than
        // to the colour at the start of the call.
        m_saved.colour = s.colour;
        SetColour(static_cast<uint32_t>(number));
    } else if (key == "rgb") {
        std::vector<std::string> parts;
        if (SplitCommaList(value, parts) != 3)
            return false;
        uint32_t r = static_cast<uint32_t>(ParseInt(parts[0]));
        uint32_t g = static_cast<uint32_t>(ParseInt(parts[1]));
        uint32_t b = static_cast<uint32_t>(ParseInt(parts[2]));
        m_saved.colour = s.colour;
        // rgb=255,128,0 gives 0x000080FF: red goes in the low byte, and each part is kept to 8
        // bits.
        SetColour((r & 0xff) | (g << 8 & 0xffff) | (b << 16 & 0xffffff));
    } else if (key == "/color") {
        SetColour(m_saved.colour);
    } else if (key == "size") {
        SetFontSize(number);
    } else if (key == "/size") {
        SetFontSize(m_saved.size);
    } else if (key == "fontname") {
        std::string face = StripQuotes(value);
        SelectFont(s.size, s.weight, face, 0, 0);
    } else if (key == "/fontname") {
        std::string face(m_saved.Face());
        SelectFont(s.size, s.weight, face, 0, 0);
    } else if (key == "bold") {
        std::string face(s.Face());
        // bold with no value means weight 700; bold=n sets weight n.
        SelectFont(s.size, value.empty() ? 700 : number, face, 0, 0);
    } else if (key == "/bold") {
        std::string face(s.Face());
        SelectFont(s.size, m_saved.weight, face, 0, 0);
    } else if (key == "underline" || key == "/underline") {
        std::string face(s.Face());
        SelectFont(s.size, s.weight, face, s.italic, key == "underline" ? 1 : 0);
    } else if (key == "italic" || key == "/italic") {
        std::string face(s.Face());
        SelectFont(s.size, s.weight, face, key == "italic" ? 1 : 0, s.underline);
    } else if (key == "rowspace") {
        s.rowSpacing = pixels;
    } else if (key == "/rowspace") {
        s.rowSpacing = m_saved.rowSpacing;
    } else if (key == "pitch") {
        s.charSpacing = pixels;
    } else if (key == "/pitch") {
        s.charSpacing = m_saved.charSpacing;
    } else if (key == "rightmargin") {
        s.rightMargin = pixels;
    } else if (key == "/rightmargin") {
        s.rightMargin = m_saved.rightMargin;
    } else if (key == "leftmargin") {
        s.leftMargin = pixels;
        // Raising the left margin also raises the current line's start, to which spacing checks
        // and RewindLine refer.
        m_lineStartX = std::max(m_lineStartX, pixels);
    } else if (key == "/leftmargin") {
        s.leftMargin = m_saved.leftMargin;
    } else if (key == "break") {
        // break moves the pen to the right limit, so Layout's check after the tag starts a new
        // line.
        m_penX = m_width - s.rightMargin;
    } else {
        return false;
    }
    return true;
}

void TextRenderer::ClearTagList()
{
    // An m_scriptIndex of -1 goes with an empty m_scriptTags.
    m_scriptTags.clear();
    m_scriptIndex = -1;
}

} // namespace engine
