/*
 * Turns the player's card selection into plays the rules accept, and drives the throw button,
 * hints and automatic play from the same searches in m_rules. A drag goes through
 * CompleteSelection. It first tries to complete the selection to one play: the whole hand when
 * leading, or the only beating play that covers it when following. Otherwise it narrows a long
 * selection. The selecting paths end in UpdateThrowButton, which enables throwing only when
 * ChooseThrowPlay finds a play. Hint clicks step m_wholeGroupCursor and m_hintCursor through
 * beating plays one after another, starting from the last play on the table, and ClearHintCursors
 * restarts them.
 */
#include "cards/CardHand.h"

#include "cards/HandCounts.h"

#include "table/Cards.h"

#include <algorithm>

namespace cards {

using table::PlayRecord;
using namespace hand_detail;

namespace {

// The run types, whose cards OrderPlayForDisplay reorders.
bool IsRun(int type)
{
    return type == table::CT_STRAIGHT || type == table::CT_PAIR_RUN || type == table::CT_TRIPLE_RUN
        || type == table::CT_TRIPLE_PAIR_RUN;
}

} // namespace

// Builds one single-bit mask for each pair (i, j): the bit at position i + 4*j, kept only when
// playMask has it set. For example i=2, j=3 gives 1 << 14. When leading, both loops start at 1, so
// bits 0 to 3 and every bit with i=0 (bits 0, 4, 8, ... 28) are never offered.
std::vector<int> UniquePlayMasks(bool leading, int playMask)
{
    std::vector<int> masks;
    const int first = leading ? 1 : 0;
    for (int i = first; i <= 3; ++i) {
        for (int j = first; j <= 7; ++j) {
            const int mask = (1 << i) << (4 * j);
            if ((mask & playMask) == mask)
                masks.push_back(mask);
        }
    }
    return masks;
}

// Bombs of 4, 5 and 6 cards each have their own sound, and 7 or more share one. A bomb count below
// 4 yields an empty name.
std::string_view ThrowSoundName(int type, int count)
{
    if (type == table::CT_BOMB) {
        switch (count) {
        case 4:
            return "Snd_Bomb4";
        case 5:
            return "Snd_Bomb5";
        case 6:
            return "Snd_Bomb6";
        default:
            return count >= 7 ? "Snd_Bomb78" : "";
        }
    }
    if (type == table::CT_FOUR_JOKERS)
        return "Snd_4King";
    return "Snd_Throw";
}

// Only runs are reordered, and not under the two sort modes named here. The key puts the order
// value in front and the suit behind it, so 5 of suit 2 gives 52 and 5 of suit 3 gives 53; this
// holds while suits stay below 10.
void OrderPlayForDisplay(PlayRecord& play, int sortMode)
{
    if (!IsRun(play.type) || sortMode == kSortBySizeUp || sortMode == kSortByCountDown)
        return;
    // The clamp keeps a bad count from reading past play.cards.
    const int n = std::clamp(play.count, 0, table::kMaxPlayCards);
    std::vector<int> ids(play.cards, play.cards + n);
    std::vector<int> keys;
    for (int id : ids)
        keys.push_back(table::CardOrder(id, 0) * 10 + table::CardSuit(id));
    ExchangeSort(ids, keys, true);
    std::copy(ids.begin(), ids.end(), play.cards);
}

// --- Completion and the throw button ---

void CardHand::CompleteSelection(uint32_t now)
{
    // Only cards carrying rangeMark (the dragged range) take part.
    std::vector<CardSprite*> marked;
    for (CardSprite* card : MyHand()) {
        if (card->rangeMark)
            marked.push_back(card);
    }
    const auto already = std::count_if(marked.begin(), marked.end(), [](const CardSprite* c) { return c->selected; });
    // If every marked card is already selected, the drag toggles them off. With no marked cards,
    // already is 0 and the else branch selects nothing.
    if (already >= 1 && already == static_cast<long>(marked.size())) {
        for (CardSprite* card : marked)
            card->Deselect();
    } else {
        for (CardSprite* card : marked) {
            card->Select();
            card->selectionTime = now;
        }
        const int m = static_cast<int>(marked.size());
        const int t = CountSelected();
        // CompleteToUniquePlay always runs first. The narrowing is tried only if it fails, more
        // than one card was marked, nothing outside the range is selected (t == m), and the range
        // holds more than four cards.
        if (!CompleteToUniquePlay() && m > 1 && t == m && t > 4) {
            const std::vector<int> selected = GetSelectedCards();
            // When following, narrowing happens only against a last play of at least four cards.
            if (IsLeading())
                ReplaceWithLongestGroup(selected);
            else if (m_host.LastPlayRecord().count >= 4)
                ReplaceWithBeatingPlay(selected);
        }
    }
    // The sound and the button update run on both branches, deselecting included.
    m_host.PlaySound("Snd_HitCard");
    UpdateThrowButton();
}

void CardHand::ReplaceWithLongestGroup(const std::vector<int>& selected)
{
    // A long selection that is no play by itself becomes the play inside it
    // with the most values (then the most cards): a drag over 3 3 4 4 5 5 6 7
    // means the straight rather than the pairs.
    static constexpr int kTypes[] = { table::CT_TRIPLE_PAIR_RUN, table::CT_TRIPLE_PAIR, table::CT_TRIPLE_RUN,
        table::CT_PAIR_RUN, table::CT_STRAIGHT };
    // An empty selection leaves nothing selected but does not fail.
    ReplaceWithBestPlayOf(selected, kTypes);
}

// Each type is searched from an empty record, so any play of that type counts, with the final flag
// false as in the first try of FindWholeGroupPlay.
void CardHand::ReplaceWithBestPlayOf(const std::vector<int>& selected, std::span<const int> types)
{
    const int n = static_cast<int>(selected.size());
    PlayRecord best;
    int bestScore = -1;
    for (int type : types) {
        PlayRecord found;
        if (!m_rules->FindBeatingPlayAlt(selected.data(), n, PlayRecord(), found, type, false))
            continue;
        // Distinct values dominate and the card count breaks ties. A straight of 5 values scores
        // 5005, which beats a pair run of 3 values and 6 cards at 3006. Only a strictly greater
        // score replaces, so on a tie the type listed first wins.
        const int score = CountDistinctValues(found.cards, found.count) * 1000 + found.count;
        if (score > bestScore) {
            bestScore = score;
            best = found;
        }
    }
    // If no type matched, the selection stays as it was.
    if (bestScore < 0)
        return;
    DeselectAll();
    SelectCards(best.cards, best.count);
}

// Searches only the selected cards for a play of the last play's type that beats it; on failure
// the selection is left as it was.
void CardHand::ReplaceWithBeatingPlay(const std::vector<int>& selected)
{
    const PlayRecord& last = m_host.LastPlayRecord();
    PlayRecord found;
    if (!m_rules->FindBeatingPlay(selected.data(), static_cast<int>(selected.size()), last, found, last.type, false))
        return;
    DeselectAll();
    SelectCards(found.cards, found.count);
}

bool CardHand::CompleteToUniquePlay()
{
    // An empty selection is never completed.
    if (CountSelected() == 0)
        return false;
    const std::vector<int> hand = GetHandCards();
    return IsLeading() ? CompleteLeadToHand(hand) : CompleteFollowToPlay(hand);
}

// For each allowed single type, the first play of it found in the whole hand is compared with the
// hand's value counts. If Covers accepts them, the whole hand is selected.
bool CardHand::CompleteLeadToHand(const std::vector<int>& hand)
{
    // Leading with a hand that is one play by itself: take it all.
    const Histogram handCounts = CountValues(hand);
    const int n = static_cast<int>(hand.size());
    for (int mask : UniquePlayMasks(true, m_rules->PlayMask())) {
        PlayRecord found;
        if (!m_rules->FindBeatingPlayAlt(hand.data(), n, PlayRecord(), found, mask, false))
            continue;
        if (Covers(CountPlayValues(found), handCounts)) {
            SelectWholeHand();
            UpdateThrowButton();
            return true;
        }
    }
    return false;
}

// For each allowed type, the cursor feeds itself back into FindBeatingPlay, stepping from the last
// play through successive beating plays, at most kMaxSearchSteps per type. Plays whose value
// counts cover the selection's are counted, and completion happens only when exactly one exists
// across all types.
bool CardHand::CompleteFollowToPlay(const std::vector<int>& hand)
{
    const std::vector<int> selected = GetSelectedCards();
    const Histogram need = CountValues(selected);
    const PlayRecord& last = m_host.LastPlayRecord();
    const int n = static_cast<int>(hand.size());
    int candidates = 0;
    PlayRecord only;
    for (int mask : UniquePlayMasks(false, m_rules->PlayMask())) {
        PlayRecord cursor = last;
        for (int step = 0; step < kMaxSearchSteps; ++step) {
            if (!m_rules->FindBeatingPlay(hand.data(), n, cursor, cursor, mask, false))
                break;
            // continue still advances step, so non-matching plays use up the step limit.
            if (!Covers(CountPlayValues(cursor), need))
                continue;
            // A second match is enough to give up without further searching.
            if (++candidates > 1)
                return false;
            only = cursor;
        }
    }
    if (candidates != 1)
        return false;
    // Keep the cards the player chose: each selected card the play lacks
    // stands in for an unselected play card of the same value.
    const int count = std::clamp(only.count, 0, table::kMaxPlayCards);
    auto isSelected = [&](int id) { return std::find(selected.begin(), selected.end(), id) != selected.end(); };
    // Example: the player selected one card of a value while the play holds an unselected card of
    // that value; that play card is swapped for the selected one. Each selected card replaces at
    // most one slot.
    for (int id : selected) {
        if (std::find(only.cards, only.cards + count, id) != only.cards + count)
            continue;
        for (int k = 0; k < count; ++k) {
            if (table::CardValue(only.cards[k]) == table::CardValue(id) && !isSelected(only.cards[k])) {
                only.cards[k] = id;
                break;
            }
        }
    }
    SelectCards(only.cards, count);
    UpdateThrowButton();
    return true;
}

// A looker-on returns false without touching the button or m_selectedCount.
bool CardHand::UpdateThrowButton()
{
    if (m_host.IsLookerOn())
        return false;
    int ids[table::kMaxPlayCards];
    // Slots past the selected cards read as -1. GetThrowCards caps its result at kMaxPlayCards, so
    // the copy fits.
    table::FillMinusOne(ids, table::kMaxPlayCards);
    const std::vector<int> selected = GetThrowCards();
    std::copy(selected.begin(), selected.end(), ids);
    m_selectedCount = static_cast<int>(selected.size());
    // The button is disabled first, so any exit leaves it off unless a play is found.
    m_host.SetThrowEnabled(false);
    if (selected.empty()) {
        m_lastValueButton = 0;
        return false;
    }
    const bool may = ChooseThrowPlay(ids, table::kMaxPlayCards).has_value();
    if (may)
        m_host.SetThrowEnabled(true);
    return may;
}

// --- Plays and hints ---

std::vector<int> CardHand::GetThrowCards() const
{
    std::vector<int> ids;
    for (const CardSprite* card : MyHand()) {
        // Sprites with a negative id are skipped, and no more than kMaxPlayCards ids are taken.
        if (card->selected && card->cardId >= 0 && ids.size() < table::kMaxPlayCards)
            ids.push_back(card->cardId);
    }
    return ids;
}

std::optional<PlayRecord> CardHand::ChooseThrowPlay(const int* ids, int n) const
{
    // Leading passes no last play, so the rules judge the cards as a lead.
    const PlayRecord* last = IsLeading() ? nullptr : &m_host.LastPlayRecord();
    return m_rules->ChoosePlay(m_host.OwnChair(), ids, n, last);
}

void CardHand::ClearHintCursors()
{
    m_hintCursor.Clear();
    m_wholeGroupCursor.Clear();
}

void CardHand::SelectHint(const PlayRecord& play)
{
    SelectCards(play.cards, std::clamp(play.count, 0, table::kMaxPlayCards));
    UpdateThrowButton();
    m_host.PlaySound("Snd_HitCard");
}

// Steps cursor through beating plays until one takes whole groups of the hand's value counts. Each
// step tries the search with the final flag false first when asked, then with it true. On a match
// the cursor holds that play; if the search runs dry, it holds the last play examined.
bool CardHand::FindWholeGroupPlay(const std::vector<int>& hand, PlayRecord& cursor, bool tryWithoutWildcards)
{
    const Histogram counts = CountValues(hand);
    const int n = static_cast<int>(hand.size());
    const int mask = m_rules->PlayMask();
    for (int step = 0; step < kMaxSearchSteps; ++step) {
        PlayRecord next;
        const bool found = (tryWithoutWildcards && m_rules->FindBeatingPlay(hand.data(), n, cursor, next, mask, false))
            || m_rules->FindBeatingPlay(hand.data(), n, cursor, next, mask, true);
        if (!found)
            return false;
        cursor = next;
        if (TakesWholeGroups(next, counts))
            return true;
    }
    return false;
}

HintOutcome CardHand::OnHintClicked()
{
    // Hints are only for following; leading yields kNothing.
    if (IsLeading())
        return HintOutcome::kNothing;
    DeselectAll();
    if (SelectWholeGroupHint())
        return HintOutcome::kSelected;
    const std::vector<int> hand = GetHandCards();
    const int n = static_cast<int>(hand.size());
    const int mask = m_rules->PlayMask();
    const PlayRecord& last = m_host.LastPlayRecord();
    // Type 0 marks a cursor not in use.
    if (m_hintCursor.type != 0) {
        if (FindNextHint(hand.data(), n, m_hintCursor, m_hintCursor, mask)) {
            SelectHint(m_hintCursor);
            return HintOutcome::kSelected;
        }
        // Past the largest play: start over with the whole groups.
        m_wholeGroupCursor.Clear();
        if (SelectWholeGroupHint()) {
            m_hintCursor.Clear();
            return HintOutcome::kSelected;
        }
    }
    // First hint, or the cycle has wrapped: search from the last play.
    if (FindNextHint(hand.data(), n, last, m_hintCursor, mask)) {
        SelectHint(m_hintCursor);
        return HintOutcome::kSelected;
    }
    return HintOutcome::kPass;
}

// from and found can be the same object (m_hintCursor). The copy keeps the second search starting
// where the first did, even after the first has written found.
bool CardHand::FindNextHint(const int* hand, int n, const PlayRecord& from, PlayRecord& found, int mask) const
{
    const PlayRecord start = from;
    return (HintsTryNaturalFirst() && m_rules->FindBeatingPlay(hand, n, start, found, mask, false))
        || m_rules->FindBeatingPlay(hand, n, start, found, mask, true);
}

bool CardHand::SelectWholeGroupHint()
{
    const std::vector<int> hand = GetHandCards();
    // Resumes after the previous whole-group hint, or starts from the last play. On failure the
    // stored cursor is left unchanged.
    PlayRecord cursor = m_wholeGroupCursor.type != 0 ? m_wholeGroupCursor : m_host.LastPlayRecord();
    if (!FindWholeGroupPlay(hand, cursor, HintsTryNaturalFirst()))
        return false;
    m_wholeGroupCursor = cursor;
    SelectHint(cursor);
    return true;
}

bool CardHand::SelectBeatingPlay()
{
    if (IsLeading())
        return false;
    DeselectAll();
    const std::vector<int> hand = GetHandCards();
    const PlayRecord& last = m_host.LastPlayRecord();
    PlayRecord cursor = last;
    // Whole-group plays come first, with the search using the final flag false tried before the
    // one using true.
    if (FindWholeGroupPlay(hand, cursor, true)) {
        SelectCards(cursor.cards, cursor.count);
        UpdateThrowButton();
        return true;
    }
    // Every beating play splits a group: take the smallest one.
    const int n = static_cast<int>(hand.size());
    const int mask = m_rules->PlayMask();
    // The result lands in m_hintCursor, so a later hint click continues after it.
    if (m_rules->FindBeatingPlay(hand.data(), n, last, m_hintCursor, mask, false)
        || m_rules->FindBeatingPlay(hand.data(), n, last, m_hintCursor, mask, true)) {
        SelectCards(m_hintCursor.cards, m_hintCursor.count);
        UpdateThrowButton();
        return true;
    }
    return false;
}

bool CardHand::HintSearch(const int* ids, int n, int typeMask, bool select)
{
    // The selection is cleared even when select is false or nothing is found.
    DeselectAll();
    PlayRecord found;
    // The search starts from an empty record, so any play of the masked types counts, and the
    // final flag is true.
    if (!m_rules->FindBeatingPlay(ids, n, PlayRecord(), found, typeMask, true))
        return false;
    if (select) {
        SelectCards(found.cards, std::clamp(found.count, 0, table::kMaxPlayCards));
        UpdateThrowButton();
    }
    return true;
}

bool CardHand::HintFromHand(int typeMask, bool select)
{
    const std::vector<int> hand = GetHandCards();
    // An empty hand answers false without searching or deselecting.
    if (hand.empty())
        return false;
    return HintSearch(hand.data(), static_cast<int>(hand.size()), typeMask, select);
}

// --- Automatic play ---

AutoMove CardHand::PlayForMe()
{
    // Leading always returns kThrow after selecting a group.
    if (IsLeading()) {
        DeselectAll();
        AutoSelectGroup();
        UpdateThrowButton();
        return AutoMove::kThrow;
    }
    DeselectAll();
    // The cursors are cleared so SelectBeatingPlay starts from the last play on the table and not
    // from a previous hint.
    ClearHintCursors();
    SelectBeatingPlay();
    const int selected = CountSelected();
    if (selected == 0)
        return AutoMove::kPass;
    if (selected == static_cast<int>(MyHand().size()))
        return AutoMove::kThrow; // the play empties the hand
    // The partner's play is left to stand.
    if (IsOppositeChair(m_host.LastPlayChair()))
        return AutoMove::kPass;
    return AutoMove::kThrow;
}

void CardHand::AutoSelectGroup()
{
    std::vector<int> hand = GetHandCards();
    // n is the count SortIdsByOrder returns; hand[n - 1] is taken as the lowest card.
    const int n = SortIdsByOrder(hand.data(), static_cast<int>(hand.size()));
    if (n == 0)
        return;
    const Histogram counts = CountValues(hand);
    const int lowestValue = table::CardValue(hand[n - 1]);
    // Example: if the lowest value has three cards, they are led together. With four or more it
    // counts as a bomb and is kept back.
    if (counts[lowestValue] < 4) {
        SelectCardsOfValue(lowestValue);
        return;
    }
    // The lowest card belongs to a bomb: lead the lowest small group instead.
    for (int size = 1; size <= 8; ++size) {
        if (SelectGroupOfValue(size) > 0)
            return;
    }
    // Only groups larger than eight are left: lead the lowest of them rather
    // than nothing, which would let the turn run out.
    SelectCardsOfValue(lowestValue);
}

// n is a group size, not a value. Among values held exactly n times, it picks the one with the
// lowest order under the level rank, and returns how many cards it selected. Value 0 is skipped,
// and ties keep the lower value because only a strictly lower order replaces.
int CardHand::SelectGroupOfValue(int n)
{
    Histogram counts {};
    CountHandValues(counts.data(), kHistogram);
    int best = 0;
    int bestOrder = 0;
    for (int v = 1; v < kHistogram; ++v) {
        if (counts[v] != n)
            continue;
        const int order = table::MapOrderValue(v, m_host.LevelRank());
        if (best == 0 || order < bestOrder) {
            best = v;
            bestOrder = order;
        }
    }
    return SelectCardsOfValue(best);
}

// Sets selected directly without stamping selectionTime and returns the number of cards marked.
int CardHand::SelectCardsOfValue(int value)
{
    int selected = 0;
    for (CardSprite* card : MyHand()) {
        if (card->cardId < 0 || table::CardValue(card->cardId) != value)
            continue;
        card->selected = 1;
        card->Update();
        ++selected;
    }
    return selected;
}

TurnStart CardHand::CheckTurnStart()
{
    if (IsLeading())
        return TurnStart::kLeading;
    const std::vector<int> hand = GetHandCards();
    const int n = static_cast<int>(hand.size());
    const PlayRecord& last = m_host.LastPlayRecord();
    TurnStart result = TurnStart::kCanPlay;
    // The search with the final flag true is the widest try. Its result lands in m_hintCursor,
    // which is cleared below, so the next hint click starts fresh. An empty hand stays kCanPlay.
    if (n > 0 && !m_rules->FindBeatingPlay(hand.data(), n, last, m_hintCursor, m_rules->PlayMask(), true)) {
        const bool bigJoker = last.type == table::CT_SINGLE && table::CardValue(last.cards[0]) == table::kBigJokerValue;
        // Example: two cards left against a three-card play, or at most three cards against a
        // single big joker, pass automatically. Otherwise the pass hint shows.
        const bool nearlyOut = n <= 3 && (n < last.count || bigJoker);
        result = nearlyOut ? TurnStart::kPassAutomatically : TurnStart::kShowPassHint;
    }
    ClearHintCursors();
    return result;
}

} // namespace cards
