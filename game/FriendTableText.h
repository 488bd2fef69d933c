#pragma once
// What the game's table view writes into the chat, without any engine
// object: the round header, the banker's and the friend's lines and the
// result lines with their names padded in bytes. The rules these lines
// report are FriendRules'; the result box picks its own texts (ResultBox).
//
// Texts are GBK bytes; a name's length counts bytes, so a double-byte
// character takes two columns of the chat's fixed-width result lines.

#include <string>
#include <string_view>

namespace game {

inline constexpr int kHighlightColour = 255;      // red names and numbers
inline constexpr int kOtherResultColour = 0x232323;

// " <z=qh系统通知> " followed by the text, the form of every system line.
std::string SystemLine(std::string_view text);

// "【第n局】" with the round's base silver (a silver room) or base score.
std::string RoundHeaderLine(int round, bool silverRoom, int baseSilver, int baseScore);
// The knockout round of a match program, written in Chinese numerals.
std::string KnockoutHeaderLine(int round);
// 1 -> "一", 10 -> "十", 12 -> "十二", 20 -> "二十", 99 -> "九十九"; other
// numbers in digits.
std::string ChineseNumeral(int n);

// The frame of the card-corner pictures that shows a card id: one frame
// for each of the 54 cards of a deck.
int CardCornerFrame(int cardId);
// The inline card-corner picture of the chat markup for a card id.
std::string CardCornerMarkup(int cardId);
// The banker's line when the flipped (first round) or first shown card
// reaches him.
std::string BankerLine(bool firstRound, std::string_view bankerName, int flipCard);
// "… and … are friends", as revealed by a play or at the round's end.
std::string FriendLine(std::string_view bankerName, std::string_view friendName, bool atRoundEnd);

// The score change as the chat writes it: "+" also before 0.
std::string SignedChange(int change, std::string_view unit);
// Blanks after "[name]" so that the bracketed name and the blanks take 21
// byte columns; none when the bracketed name needs more than 20.
int ResultNamePadding(std::string_view name);
// One chair's result line in the chat.
std::string ResultLine(std::string_view name, bool own, int scoreChange, bool silverRoom, int silverChange);

} // namespace game
