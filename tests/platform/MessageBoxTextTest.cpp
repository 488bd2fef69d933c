// What a box keeps of its text and caption, for any bytes a server may
// send: lone lead bytes (a lead byte whose next byte cannot end a
// character, or at the end), two-byte characters and line breaks around
// both bounds. The kept text is the text's beginning in whole characters
// within the bounds, and it ends in a readable "…" exactly when something
// other than trailing line breaks was left out.

#include "platform/Gbk.h"
#include "platform/MessageBox.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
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
