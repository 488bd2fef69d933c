#pragma once
// The level titles of the test tools' room, shared by the stand-in lobby and
// the table server so the client names a level the same way whoever told
// it: the lobby hands them to the client as the room texts (a level's title
// is the text under its number) and names its own player's level with them,
// and the table server names every level in its results with them. The
// table rules count a level from the score, 0 to 19, so every level has a
// title. Each fits the results' 16-byte title field.

#include <array>
#include <string_view>

namespace tools {

inline constexpr std::array<std::string_view, 20> kLevelTitles = { "新手", "入门", "学徒", "熟手", "熟练", "能手",
    "好手", "高手", "强手", "老手", "达人", "专家", "精英", "名家", "大师", "宗师", "牌王", "传奇", "至尊", "牌圣" };

// The title of a level; empty for one outside the table.
inline std::string_view LevelTitle(int level)
{
    return level >= 0 && static_cast<size_t>(level) < kLevelTitles.size() ? kLevelTitles[static_cast<size_t>(level)]
                                                                           : std::string_view();
}

} // namespace tools
