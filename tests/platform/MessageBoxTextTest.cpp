// What a box keeps of its text and caption, for any bytes a server may
// send: lone lead bytes (a lead byte whose next byte cannot end a
// character, or at the end), two-byte characters and line breaks around
// both bounds. The kept text is the text's beginning in whole characters
// within the bounds, and it ends in a readable "…" exactly when something
// other than trailing line breaks was left out. The lines a box draws of
// it keep to the same rules once wrapped, with the real font.

#include "platform/FontRenderer.h"
#include "platform/Gbk.h"
#include "platform/MessageBox.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <utility>
#include <string_view>
#include <vector>

namespace {

using platform::Gbk;

constexpr std::string_view kBoxCutMark = "…";

// Where the characters of text end, as the box splits it.
std::vector<size_t> CharEnds(std::string_view text)
{
    std::vector<size_t> ends;
    for (size_t at = 0; at < text.size();) {
        at += Gbk::CharLength(text.substr(at));
        ends.push_back(at);
    }
    return ends;
}

// Checks kept against text for bounds of bytes and lines; the failures
// name the text by its description.
void ExpectKeptBeginning(std::string_view text, std::string_view kept, size_t bytes, size_t lines)
{
    // The sources never hold the mark's bytes, so a mark at the end is the
    // box's.
    const bool marked = kept.size() >= kBoxCutMark.size() && kept.substr(kept.size() - kBoxCutMark.size()) == kBoxCutMark;
    const std::string_view body = marked ? kept.substr(0, kept.size() - kBoxCutMark.size()) : kept;
    EXPECT_LE(kept.size(), bytes);
    EXPECT_LE(static_cast<size_t>(std::count(kept.begin(), kept.end(), '\n')), lines - 1);
    ASSERT_EQ(text.substr(0, body.size()), body) << "not the text's beginning";
    const std::vector<size_t> ends = CharEnds(text);
    EXPECT_TRUE(body.empty() || std::find(ends.begin(), ends.end(), body.size()) != ends.end())
        << "cut inside a character at " << body.size();
    const bool leftOut = text.find_first_not_of("\r\n", body.size()) != std::string_view::npos;
    EXPECT_EQ(marked, leftOut) << (marked ? "a mark where only line breaks were left out"
                                          : "no mark where text was left out");
    if (!marked)
        return;
    // The mark reads as itself: the last character the box draws is the
    // mark's two bytes, not a lead byte of the text joined with its first.
    const std::vector<size_t> keptEnds = CharEnds(kept);
    ASSERT_GE(keptEnds.size(), 1u);
    EXPECT_EQ(keptEnds.size() >= 2 ? keptEnds[keptEnds.size() - 2] : 0, body.size())
        << "the mark's first byte joined the character before it";
    EXPECT_TRUE(body.empty() || (body.back() != '\n' && body.back() != '\r'))
        << "the mark starts a line of its own or follows a lone \\r";
    // Nothing more would have fitted: a longer beginning passes a bound (a
    // two-byte character), once the line breaks and lone lead bytes that
    // may not stand before the mark are counted in.
    size_t reach = body.size();
    while (reach < text.size()
        && (text[reach] == '\r' || text[reach] == '\n'
            || (Gbk::CharLength(text.substr(reach)) == 1 && Gbk::IsLeadByte(static_cast<uint8_t>(text[reach])))))
        ++reach;
    const std::string_view reached = text.substr(0, reach);
    const bool atLines = static_cast<size_t>(std::count(reached.begin(), reached.end(), '\n')) >= lines - 1;
    EXPECT_TRUE(atLines || reach + kBoxCutMark.size() + 3 > bytes)
        << "cut at " << body.size() << " bytes, well within the bound";
}

// Texts at both bounds: pieces of one byte, of two, lone lead bytes (which
// may also begin a character with the piece after them) and line breaks.
TEST(MessageBoxText, KeepsWholeCharactersAndAReadableMarkAtBothBounds)
{
    const std::string_view pieces[] = { "a", "啊", "\x81", "\xFE", "\n", "\r\n", "7" };
    std::mt19937 random(20240611);
    for (int round = 0; round < 4000; ++round) {
        // Every other text nears the byte bound with few breaks; the others
        // near the line bound.
        const bool bytesFirst = round % 2 == 0;
        const size_t length = bytesFirst ? 1000 + random() % 40 : 20 + random() % 60;
        const unsigned breakOdds = bytesFirst ? 200 : 4;
        std::string text;
        while (text.size() < length) {
            const size_t pick = random() % breakOdds == 0 ? 4 + random() % 2 : random() % 4 + (random() % 8 == 0 ? 2 : 0);
            text += pieces[std::min<size_t>(pick, 6)];
        }
        // Trailing line breaks, sometimes many.
        for (unsigned tail = random() % 4 == 0 ? random() % 24 : 0; tail > 0; --tail)
            text += random() % 2 ? "\n" : "\r\n";
        SCOPED_TRACE("round " + std::to_string(round) + ": " + std::to_string(text.size()) + " bytes");
        ExpectKeptBeginning(text, platform::MessageBoxText(text), platform::kMessageBoxTextBytes,
            platform::kMessageBoxTextLines);
        if (HasFatalFailure() || HasFailure())
            return;
    }
}

bool IsBreak(char c)
{
    return c == '\r' || c == '\n';
}

// A character the box may not keep before its mark: a line break (the mark
// would start a line of its own or follow a lone "\r") or a lone lead byte
// (the mark's first byte would end it).
bool GoesBeforeTheMark(std::string_view text, size_t at)
{
    return IsBreak(text[at])
        || (Gbk::CharLength(text.substr(at)) == 1 && Gbk::IsLeadByte(static_cast<uint8_t>(text[at])));
}

// Checks the lines a box draws of text: at most the line bound, each within
// the box's width, joined by the breaks they had into what the box says, the
// text's beginning, and a readable mark at the end of the last exactly when
// something other than line breaks was left out, standing after what came
// before it on its line, where no more of the text would have fitted.
void ExpectDrawnLines(std::string_view text, const platform::MessageBoxLines& laid, platform::FontRenderer& font)
{
    const std::vector<std::string>& lines = laid.lines;
    const std::string& said = laid.text;
    ASSERT_GE(lines.size(), 1u);
    EXPECT_LE(lines.size(), platform::kMessageBoxTextLines);
    for (size_t i = 0; i < lines.size(); ++i) {
        EXPECT_LE(font.MeasureText(lines[i]), platform::kMessageBoxTextWidth) << "line " << i << " is too wide";
        EXPECT_EQ(lines[i].find('\n'), std::string::npos) << "line " << i << " holds a line break";
    }
    // What the box says is its lines, each after the break it had.
    size_t at = 0;
    for (size_t i = 0; i < lines.size(); ++i) {
        if (i > 0)
            at += said.compare(at, 2, "\r\n") == 0 ? 2 : said.compare(at, 1, "\n") == 0 ? 1 : 0;
        ASSERT_EQ(said.compare(at, lines[i].size(), lines[i]), 0)
            << "line " << i << " is not what the box says at " << at;
        at += lines[i].size();
    }
    ASSERT_EQ(at, said.size()) << "the box says more than its lines";

    const bool marked = said.ends_with(kBoxCutMark);
    const std::string_view body = std::string_view(said).substr(0, said.size() - (marked ? kBoxCutMark.size() : 0));
    ASSERT_EQ(text.substr(0, body.size()), body) << "not the text's beginning";
    const bool leftOut = text.find_first_not_of("\r\n", body.size()) != std::string_view::npos;
    ASSERT_EQ(marked, leftOut) << (marked ? "a mark where only line breaks were left out"
                                          : "no mark where text was left out");
    if (!marked)
        return;
    const std::string& last = lines.back();
    const std::vector<size_t> lastEnds = CharEnds(last);
    ASSERT_GE(lastEnds.size(), 1u);
    EXPECT_EQ(lastEnds.size() >= 2 ? lastEnds[lastEnds.size() - 2] : 0, last.size() - kBoxCutMark.size())
        << "the mark's first byte joined the character before it";
    EXPECT_TRUE(last.size() > kBoxCutMark.size() || body.empty()) << "the mark starts a line of its own";
    EXPECT_TRUE(body.empty() || !IsBreak(body.back())) << "the mark follows a lone \\r";

    // Nothing more would have fitted, unless the byte bound came first: the
    // rest of the last line's line in the text, up to what may stand before
    // the mark, had room beside it only without the mark or ran on to a
    // line past the line bound, and the lines after it had nothing that may
    // stand before the mark until past the line bound.
    const auto keepableFrom = [&](size_t at) {
        while (at < text.size() && GoesBeforeTheMark(text, at))
            ++at;
        return at;
    };
    const auto charEnd = [&](size_t at) { return at + Gbk::CharLength(text.substr(at)); };
    const auto pastBytes = [&](size_t at) {
        return at < text.size() && charEnd(at) + kBoxCutMark.size() > platform::kMessageBoxTextBytes;
    };
    const size_t first = keepableFrom(body.size());
    if (pastBytes(first))
        return;
    const std::string lastBody = last.substr(0, last.size() - kBoxCutMark.size());
    const size_t lineEnd = std::min(text.find('\n', body.size()), text.size());
    const size_t restEnd = lineEnd > body.size() && text[lineEnd - 1] == '\r' ? lineEnd - 1 : lineEnd;
    if (first < restEnd) {
        const std::string_view more = text.substr(body.size(), charEnd(first) - body.size());
        EXPECT_GT(font.MeasureText(lastBody + std::string(more)) + font.MeasureText(kBoxCutMark),
            platform::kMessageBoxTextWidth)
            << "the last line could have kept \"" << more << "\" before the mark";
    }
    size_t shown = lines.size();
    size_t overflow = body.size();
    while (overflow < restEnd
        && font.MeasureText(lastBody + std::string(text.substr(body.size(), charEnd(overflow) - body.size())))
            <= platform::kMessageBoxTextWidth)
        overflow = charEnd(overflow);
    if (overflow < restEnd) {
        // The rest of the line ran on to another line.
        if (const size_t runOn = keepableFrom(overflow); runOn < restEnd) {
            EXPECT_TRUE(pastBytes(runOn) || lines.size() == platform::kMessageBoxTextLines)
                << "cut after " << lines.size() << " lines where its line runs on";
            return;
        }
        ++shown;
    }
    const size_t after = keepableFrom(restEnd);
    const size_t breaks = static_cast<size_t>(std::count(text.begin() + restEnd, text.begin() + after, '\n'));
    EXPECT_TRUE(pastBytes(after) || shown + breaks > platform::kMessageBoxTextLines)
        << "cut after " << lines.size() << " lines where line " << shown + breaks << " would have shown more";
}

// Lines wider than the box (ASCII, GBK pairs, both, with lone lead bytes
// among them and at their ends) and runs of one to sixteen blank lines
// ("\n" and "\r\n") wherever the box's bounds fall: at its sixteenth line,
// wrapped or not, and at its 1024th byte.
TEST(MessageBoxText, TheLinesABoxDrawsKeepWholeCharactersAndAReadableMarkAtBothBounds)
{
    platform::FontRenderer font;
    std::vector<std::pair<std::string, std::string>> texts;
    // The texts a server sent: a line the box wraps, fifteen blank lines
    // that take the box past its sixteenth line, and a last line.
    for (const char* line : { "W", "服" })
        for (const char* blank : { "\n", "\r\n" }) {
            std::string text;
            for (int n = 0; n < 100; ++n)
                text += line;
            for (int n = 0; n < 15; ++n)
                text += blank;
            texts.emplace_back(std::string("100 ") + (line[0] == 'W' ? "W" : "pairs") + ", 15 "
                    + (blank[0] == '\n' ? "\\n" : "\\r\\n") + ", a line",
                text + "tail");
        }
    const std::vector<std::string_view> ascii = { "W", "i", "m", "a", " ", "7", "." };
    // Narrow pieces (lone "\r"s and lone lead bytes draw narrower than a
    // letter) take more bytes to a line than letters and pairs, which take
    // about as many at the line bound as the byte bound has.
    const std::vector<std::string_view> narrow = { "7\r", "\x81 ", "\xFE.", ". ", "i" };
    const std::string_view pairs[] = { "服", "务", "器", "，", "啊" };
    const std::string_view lone[] = { "\x81", "\xFE" };
    std::mt19937 random(20250611);
    for (int round = 0; round < 3000; ++round) {
        // Every third text runs to the byte bound; the others to the line
        // bound, with fewer bytes.
        const bool bytesFirst = round % 3 == 0;
        const size_t bytes = bytesFirst ? 1000 + random() % 60 : 2000;
        const size_t hardLines = bytesFirst ? 100 : 2 + random() % 20;
        std::string text;
        for (size_t line = 0; line < hardLines && text.size() < bytes; ++line) {
            // A line of up to several widths of the box, or a short one:
            // ASCII (mostly narrow near the byte bound), pairs or both.
            const bool narrowLine = bytesFirst && random() % 4 != 0;
            const unsigned kind = narrowLine ? 0 : random() % 3;
            const std::vector<std::string_view>& letters = narrowLine ? narrow : ascii;
            const size_t length = random() % 4 == 0 ? random() % 8 : random() % (bytesFirst ? 600 : 240);
            for (size_t begin = text.size(); text.size() < begin + length && text.size() < bytes;) {
                if (random() % 40 == 0)
                    text += lone[random() % 2];
                else if (kind == 0 || (kind == 2 && random() % 2))
                    text += letters[random() % letters.size()];
                else
                    text += pairs[random() % std::size(pairs)];
            }
            if (random() % 6 == 0)
                text += lone[random() % 2];
            // One to sixteen line breaks: the line's end and blank lines
            // (where the text nears the byte bound, blank lines come only
            // there).
            const bool blankLines = bytesFirst ? text.size() >= bytes : random() % 3 == 0;
            const unsigned breaks = blankLines ? 1 + random() % 16 : 1;
            const bool crlf = random() % 2;
            for (unsigned n = 0; n < breaks; ++n)
                text += crlf || random() % 5 == 0 ? "\r\n" : "\n";
        }
        // Most texts go on past their blank lines; some end in them.
        if (random() % 4 != 0)
            text += "tail";
        texts.emplace_back("round " + std::to_string(round), std::move(text));
    }
    for (const auto& [name, text] : texts) {
        SCOPED_TRACE(name + ": " + std::to_string(text.size()) + " bytes");
        platform::MessageBoxLines laid;
        ASSERT_NO_THROW(laid = platform::LayOutMessageBoxText(text, font));
        ExpectDrawnLines(text, laid, font);
        if (HasFailure())
            return;
    }
}

TEST(MessageBoxText, CutsOnlyWhereTextIsLeftOut)
{
    const std::string a1020(1020, 'a');
    const std::string a1021(1021, 'a');
    std::string sixteen;
    for (int n = 0; n < 15; ++n)
        sixteen += "x\n";
    const struct {
        const char* name;
        std::string text;
        std::string kept;
    } cases[] = {
        { "line breaks past the byte bound", a1020 + std::string(10, '\n'), a1020 },
        { "line breaks past both bounds", a1020 + std::string(40, '\n'), a1020 },
        { "\\r\\n past the byte bound", a1020 + "\r\n\r\n\r\n", a1020 },
        { "a lone lead byte before the byte cut", a1021 + "\x81" "7" "bc", a1021 + "…" },
        { "a lone lead byte and a line break at the byte bound", a1021 + "\x81\r\nmore", a1021 + "…" },
        { "a pair before the byte cut", a1020 + "啊" "bcd", a1020 + "啊…" },
        { "\\r\\n at the byte cut", a1021 + "\r\nbcd", a1021 + "…" },
        { "lone lead bytes and line breaks before the byte cut", std::string(1018, 'a') + "\x81\n\x81\nbcd",
            std::string(1018, 'a') + "…" },
        { "an empty line before the line bound", sixteen.substr(2) + "\n\nz", sixteen.substr(0, 27) + "…" },
        { "a lone lead byte before the line bound", sixteen + "y\x81\nz", sixteen + "y…" },
        { "a lone lead byte and \\r before the line bound", sixteen + "y\x81\r\nz", sixteen + "y…" },
        { "line breaks past the line bound", sixteen + "y\x81\n\r\n\n", sixteen + "y\x81" },
        { "a text within both bounds", "y\x81", "y\x81" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string kept = platform::MessageBoxText(c.text);
        EXPECT_EQ(kept, c.kept);
        ExpectKeptBeginning(c.text, kept, platform::kMessageBoxTextBytes, platform::kMessageBoxTextLines);
    }
}

// The caption, one line of at most 128 bytes, as the box takes it (the
// test mode logs the box as it would be shown).
TEST(MessageBoxText, CaptionIsCutAsTheTextIs)
{
    const std::string a125(125, 'a');
    const std::string captions[] = { a125 + "\x81" "7bc", a125 + "啊bc", "KbZn\x81\nmore", "KbZn\n\n", a125 + "\n\n\n\n" };
    platform::SetMessageBoxAnswer(platform::kIdOk);
    for (const std::string& caption : captions)
        platform::MessageBox(nullptr, "text", caption, platform::kMbOk);
    platform::SetMessageBoxAnswer(std::nullopt);
    const std::vector<platform::MessageBoxRecord> log = platform::TakeMessageBoxLog();
    ASSERT_EQ(log.size(), std::size(captions));
    for (size_t i = 0; i < log.size(); ++i) {
        SCOPED_TRACE("caption " + std::to_string(i));
        ExpectKeptBeginning(captions[i], log[i].caption, 128, 1);
    }
}

} // namespace
