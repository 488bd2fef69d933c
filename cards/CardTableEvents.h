#pragma once
// The card table view's own event codes: its buttons' clicks, its cards'
// and click layer's input and its own timers. The view turns each into a
// call of its operations; the parts that make or time its events name them
// here.

namespace cards {

// Events of the view: its buttons' clicks and its own timers.
inline constexpr int EVT_TABLE_ARRANGED = 80000002;
inline constexpr int EVT_TABLE_RESET = 80000003;
inline constexpr int EVT_START_CLICKED = 80000004;
inline constexpr int EVT_ANSWER_VIEW_CARDS = 80000007;
inline constexpr int EVT_REFRESH_BOARDS = 80000011;
inline constexpr int EVT_REFRESH_SEATED_LOOK_ON = 80000012;
inline constexpr int EVT_REFRESH_SEATED_ALT = 80000013;
inline constexpr int EVT_PLAYER_ENTER = 80000014;
inline constexpr int EVT_LOOKER_ENTER = 80000015;
inline constexpr int EVT_PLAYER_LEAVE = 80000016;
inline constexpr int EVT_LOOKER_LEAVE = 80000017;
inline constexpr int EVT_RANDOM_SEAT = 80000018;
inline constexpr int EVT_TABLE_CHANGED = 80000020;
inline constexpr int EVT_MATCH_RANKS = 80000022;
inline constexpr int EVT_REFRESH_MY_BOARD = 80000030;
inline constexpr int EVT_REDRAW_MY_BOARD = 80000052;
inline constexpr int EVT_STOP_TURN_CLOCK = 80000053;
inline constexpr int EVT_OPEN_SETTINGS = 80000078;
inline constexpr int EVT_SOUND_SETTINGS = 80000079;
inline constexpr int EVT_CHANGE_TABLE = 80000095;
inline constexpr int EVT_NEW_TABLE = 80000096;
inline constexpr int EVT_DEAL_STEP = 80000100;
inline constexpr int EVT_CLOCK_TICK = 80000101;
inline constexpr int EVT_DRAG_RESULT_PANEL = 80000102;
inline constexpr int EVT_ROUND_CLEARED = 80000103;
inline constexpr int EVT_TABLE_PRESS = 80000104;
inline constexpr int EVT_SHOW_CHARACTER = 80000105;
inline constexpr int EVT_HIDE_CHARACTER = 80000106;
inline constexpr int EVT_CARD_FIRST = 80000109;
inline constexpr int EVT_TABLE_RBUTTON = 80000113;
inline constexpr int EVT_CARD_LAST = 80000116;
inline constexpr int EVT_BUTTON_FIRST = 80000119;
inline constexpr int EVT_THROW = 80000119;
inline constexpr int EVT_PASS = 80000120;
inline constexpr int EVT_HINT = 80000121;
inline constexpr int EVT_ASK_VIEW_CARDS = 80000122;
inline constexpr int EVT_ASK_VIEW_CARDS2 = 80000123;
inline constexpr int EVT_CHECK_RESULT = 80000124;
inline constexpr int EVT_CLOSE_RESULT = 80000125;
inline constexpr int EVT_CONTINUE_GAME = 80000126;
inline constexpr int EVT_SELECT_SINGLES = 80000127;
inline constexpr int EVT_SELECT_PAIRS = 80000128;
inline constexpr int EVT_SELECT_TRIPLES = 80000129;
inline constexpr int EVT_SORT_BY_SIZE = 80000130;
inline constexpr int EVT_SELECT_BOMBS = 80000131;
inline constexpr int EVT_SORT_BY_COUNT = 80000132;
inline constexpr int EVT_SORT_MODE3 = 80000133;
inline constexpr int EVT_AUTO_PLAY = 80000134;
inline constexpr int EVT_CLOSE_WINDOW = 80000135;
inline constexpr int EVT_PLAY_OPTION_1 = 80000137;
inline constexpr int EVT_PLAY_OPTION_3 = 80000139;
inline constexpr int EVT_PLAY_OPTION_OFF = 80000140;
inline constexpr int EVT_BUTTON_LAST = 80000140;
inline constexpr int EVT_AUTO_PASS = 80000143;

} // namespace cards
