/*
 * Builds the chat markup lines the table writes: system notices, round and knockout headers,
 * banker and friend announcements, and per-chair result lines. Colour tags wrap highlighted names
 * and numbers. Result lines pad the bracketed name with blanks to a fixed byte width before the
 * score and optional silver changes.
 */
#include "game/FriendTableText.h"

#include <algorithm>
#include <cstdio>

namespace game {

namespace {

// Byte columns that a bracketed name plus its blank padding fill in a result line.
constexpr int kResultNameColumns = 21;
constexpr int kCornerFrames = 54;

std::string Colour(int colour)
{
    return "<c=" + std::to_string(colour) + ">";
}

// The name is closed with "<>", so the text that follows loses the highlight colour.
std::string Highlighted(std::string_view name)
{
    return Colour(kHighlightColour) + std::string(name) + "<>";
}

} // namespace

std::string SystemLine(std::string_view text)
{
    return " <z=qh系统通知> " + std::string(text) + "\r\n";
}

std::string RoundHeaderLine(int round, bool silverRoom, int baseSilver, int baseScore)
{
    const std::string head = "\r\n<size=12>【第" + std::to_string(round) + "局】";
    if (silverRoom)
        return head + "基础银：" + Colour(kHighlightColour) + std::to_string(baseSilver) + "<>两\r\n";
    return head + "基础分：" + Colour(kHighlightColour) + std::to_string(baseScore) + "<>分\r\n";
}

std::string KnockoutHeaderLine(int round)
{
    std::string line = " ";
    line += Colour(kHighlightColour);
    line += "<size=16>淘汰赛第";
    line += ChineseNumeral(round);
    line += "轮\r\n";
    return line;
}

std::string ChineseNumeral(int n)
{
    static constexpr const char* kDigits[] = { "零", "一", "二", "三", "四", "五", "六", "七", "八", "九" };
    // Numbers outside 0..99 fall back to digits: -3 gives "-3" and 100 gives "100".
    if (n < 0 || n > 99)
        return std::to_string(n);
    if (n < 10)
        return kDigits[n];
    // Ten to nineteen drop the leading one, so 12 gives "十二", while 35 gives "三十五".
    const std::string tens = n / 10 == 1 ? "" : kDigits[n / 10];
    return tens + "十" + (n % 10 ? kDigits[n % 10] : "");
}

int CardCornerFrame(int cardId)
{
    // Adding the modulus again keeps negative ids in range: -1 gives 53, and 55 gives 1.
    return ((cardId % kCornerFrames) + kCornerFrames) % kCornerFrames;
}

std::string CardCornerMarkup(int cardId)
{
    char text[16];
    std::snprintf(text, sizeof text, "#角%02d", CardCornerFrame(cardId));
    return text;
}

std::string BankerLine(bool firstRound, std::string_view bankerName, int flipCard)
{
    const std::string card = CardCornerMarkup(flipCard);
    if (firstRound)
        return SystemLine(Highlighted(bankerName) + "摸到翻牌 " + card + ",坐庄。");
    return SystemLine("庄家" + Highlighted(bankerName) + "亮出第一张牌 " + card);
}

std::string FriendLine(std::string_view bankerName, std::string_view friendName, bool atRoundEnd)
{
    const std::string pair = Highlighted(bankerName) + "和" + Highlighted(friendName) + "是朋友。";
    return SystemLine(atRoundEnd ? "游戏结束，" + pair : pair);
}

std::string SignedChange(int change, std::string_view unit)
{
    // Negative values get their minus from to_string; zero and positives get "+".
    std::string text = change < 0 ? "" : "+";
    text += std::to_string(change);
    text += unit;
    return text;
}

int ResultNamePadding(std::string_view name)
{
    // The length is capped at 21 before adding the two brackets. A 10-byte name gives 12, so the
    // padding is 9. A 19-byte name gives 21, which is above 20, so there is no padding.
    const int bracketed = static_cast<int>(std::min<size_t>(name.size(), kResultNameColumns)) + 2;
    return bracketed > kResultNameColumns - 1 ? 0 : kResultNameColumns - bracketed;
}

std::string ResultLine(std::string_view name, bool own, int scoreChange, bool silverRoom, int silverChange)
{
    const std::string colour = Colour(own ? kHighlightColour : kOtherResultColour);
    std::string line = " " + colour + "[" + std::string(name) + "]";
    line.append(static_cast<size_t>(ResultNamePadding(name)), ' ');
    line += colour + SignedChange(scoreChange, "分");
    if (silverRoom)
        line += "   " + colour + SignedChange(silverChange, "两");
    return line + "\r\n";
}

} // namespace game
