/*
 * Picks a robot's move at a card table. Choose reads the chair's hand, then either leads, when no
 * play stands on the table, or follows the last play; a move whose pass flag was not cleared means
 * nothing was found. Lead offers the hand's value groups whole, smallest groups and lowest order
 * first, and Follow searches for a beating play through FindBeating. FindBeating builds candidates
 * from a per-value histogram, switching the wildcard option only for the search. ReadPlay then
 * asks the rules to read the chosen cards as a legal play, which is what the robot plays.
 */
#include "tools/tableserver/TableRobot.h"

#include <algorithm>
#include <vector>

namespace tools {

using namespace table;

namespace {

// True when type has no bit outside mask; a type of 0 is within every mask, so a start of type 0
// lets every builder below run.
bool Within(int type, int mask)
{
    return (type & mask) == type;
}

// Follow uses this to skip ordinary plays against any of these four types.
bool IsBombType(int type)
{
    return type == CT_BOMB || type == CT_FOUR_JOKERS || type == CT_BIG_BOMB || type == CT_STRAIGHT_FLUSH;
}

} // namespace

// Builders run in a fixed order: single, pair, triple, straights of 5 to 12, pair runs of 3 to 12
// pairs, then bombs and four jokers. The first built play that CanBeat accepts over start is kept,
// and every later attempt returns at once.
bool Robot::FindBeating(FriendCardRules& rules, const int* hand, int n, const PlayRecord& start, PlayRecord& out,
    bool wildcards, bool bombs)
{
    // Saved and restored at the end, so the wildcard switch lasts only for this search and callers
    // see the rules unchanged.
    const int savedOptions = rules.GetOptions();
    rules.SetOptions(wildcards ? savedOptions | kOptionWildcards : savedOptions & ~kOptionWildcards);
    int histogram[kHistogramSize] = {};
    int wild = 0;
    // Counted after the option is set, so the histogram and wild match what the builders are
    // allowed to use.
    rules.CountCardsByValue(hand, n, histogram, kHistogramSize, &wild);

    const int t = start.type;
    bool found = false;
    // A builder leaves the record as it was when it fails; one that builds
    // a play not beating the start gets the start back.
    PlayRecord trial = start;
    auto attempt = [&](auto build) {
        if (found || !build(trial))
            return;
        // A built play that loses resets trial, so the next builder starts from start again.
        if (rules.CanBeat(start, trial)) {
            out = trial;
            found = true;
        } else {
            trial = start;
        }
    };
    const int* h = histogram;
    const int hs = kHistogramSize;
    if (Within(t, CT_SINGLE))
        attempt([&](PlayRecord& r) { return rules.BuildSingle(hand, n, h, hs, wild, r); });
    if (Within(t, CT_PAIR))
        attempt([&](PlayRecord& r) { return rules.BuildPair(hand, n, h, hs, wild, r); });
    if (Within(t, CT_TRIPLE))
        attempt([&](PlayRecord& r) { return rules.BuildTriple(hand, n, h, hs, wild, r); });
    // Shorter straights are tried first, so the shortest one that beats the start wins.
    if (Within(t, CT_STRAIGHT)) {
        for (int length = 5; length <= 12; ++length)
            attempt([&](PlayRecord& r) { return rules.BuildStraight(hand, n, h, hs, wild, r, length); });
    }
    if (Within(t, CT_PAIR_RUN)) {
        for (int pairs = 3; pairs <= 12; ++pairs)
            attempt([&](PlayRecord& r) { return rules.BuildPairRun(hand, n, h, hs, wild, r, pairs); });
    }
    // Bombs of 4 to 12 cards answer any play type in the mask except four jokers.
    if (bombs && Within(t, kFriendPlayMask & ~CT_FOUR_JOKERS)) {
        for (int size = 4; size <= 12; ++size)
            attempt([&](PlayRecord& r) { return rules.BuildBomb(hand, n, h, hs, wild, r, size); });
    }
    if (bombs && Within(t, kFriendPlayMask))
        attempt([&](PlayRecord& r) { return rules.BuildFourJokers(hand, n, h, hs, wild, r); });
    rules.SetOptions(savedOptions);
    return found;
}

// Counts outside 1 to kMaxPlayCards are refused before the rules are asked. FindPlays lists every
// reading of exactly these cards; a lead keeps the strongest, a follow keeps only readings that
// beat the last play, and entries[0] is the answer.
bool Robot::ReadPlay(FriendCardRules& rules, int chair, const int* cards, int n, PlayRecord& out)
{
    if (n <= 0 || n > kMaxPlayCards)
        return false;
    const FriendTableState& state = rules.State();
    PlayList list;
    list.count = 0;
    if (rules.FindPlays(chair, cards, n, list, kFriendPlayMask) == 0 || list.count == 0)
        return false;
    // The same test Choose uses: no chair played last, or the last play has type 0.
    const bool leading = state.lastPlayChair < 0 || state.lastPlay.type == 0;
    if (leading)
        rules.PickStrongestPlay(list);
    else if (rules.PickBeatingPlay(state.lastPlay, list) == 0)
        return false;
    out = list.entries[0];
    return true;
}

// Each group is led whole if ReadPlay accepts it. For a hand 3,3,9,9,9,9 and a joker, the order
// tried is 3,3, then the four nines, then the joker.
bool Robot::Lead(FriendCardRules& rules, int chair, const int* hand, int n, PlayRecord& out)
{
    const int level = rules.GetLevel();
    // The hand by value: ordinary cards of one value are a group, the jokers
    // one more.
    struct Group {
        int order = 0;
        std::vector<int> cards;
    };
    std::vector<Group> groups(kHistogramSize);
    std::vector<int> jokers;
    for (int i = 0; i < n; ++i) {
        if (IsJoker(hand[i])) {
            jokers.push_back(hand[i]);
            continue;
        }
        Group& g = groups[CardValue(hand[i])];
        // The order depends on the level, so groups sort by their rank in this deal, not by face
        // value.
        g.order = CardOrder(hand[i], level);
        g.cards.push_back(hand[i]);
    }
    std::vector<const Group*> plain;
    std::vector<const Group*> bombs;
    for (const Group& g : groups) {
        if (g.cards.empty())
            continue;
        (g.cards.size() < 4 ? plain : bombs).push_back(&g);
    }
    auto lowest = [](const Group* a, const Group* b) { return a->order < b->order; };
    std::sort(plain.begin(), plain.end(), lowest);
    std::sort(bombs.begin(), bombs.end(), lowest);
    std::vector<const std::vector<int>*> choices;
    for (const Group* g : plain)
        choices.push_back(&g->cards);
    for (const Group* g : bombs)
        choices.push_back(&g->cards);
    if (!jokers.empty())
        choices.push_back(&jokers);
    for (const std::vector<int>* cards : choices) {
        if (ReadPlay(rules, chair, cards->data(), static_cast<int>(cards->size()), out))
            return true;
    }
    // Nothing reads as a group: the lowest single card.
    PlayRecord none;
    none.type = 0;
    PlayRecord single;
    return FindBeating(rules, hand, n, none, single, false, false)
        && ReadPlay(rules, chair, single.cards, single.count, out);
}

bool Robot::Follow(FriendCardRules& rules, int chair, const int* hand, int n, PlayRecord& out)
{
    const FriendTableState& state = rules.State();
    const int lastChair = state.lastPlayChair;
    const PlayRecord& last = state.lastPlay;
    // The partner counts as known once the friend is revealed, or to the friend itself.
    const bool partnerKnown = state.friendRevealed != -1 || chair == rules.GetFriendChair();
    if (partnerKnown && lastChair == rules.GetPartnerChair(chair))
        return false;
    const bool lastIsBomb = IsBombType(last.type);
    // Bombs are spent only when the last player or this robot holds few cards.
    const bool matters = rules.GetHandCount(lastChair) <= kOpponentShortHand || n <= kOwnShortHand;
    PlayRecord found;
    // With jokers in hand, a search without wildcards runs first, so ordinary cards are spent
    // before jokers. A second search with wildcards runs only if that one fails.
    bool hasJokers = std::any_of(hand, hand + n, IsJoker);
    // Ordinary plays first, without spending jokers as wildcards while
    // ordinary cards do; bombs only when they matter.
    for (bool bombs : { false, true }) {
        if (bombs && !matters)
            break;
        // Against a bomb, only bombs can beat, so the ordinary pass is skipped.
        if (!bombs && lastIsBomb)
            continue;
        if ((hasJokers && FindBeating(rules, hand, n, last, found, false, bombs))
            || FindBeating(rules, hand, n, last, found, true, bombs)) {
            if (ReadPlay(rules, chair, found.cards, found.count, out))
                return true;
        }
    }
    return false;
}

RobotMove Robot::Choose(FriendCardRules& rules, int chair)
{
    RobotMove move;
    int hand[kMaxPlayCards];
    // An empty hand returns the default move untouched.
    const int n = rules.GetHandCards(chair, hand);
    if (n <= 0)
        return move;
    const FriendTableState& state = rules.State();
    const bool leading = state.lastPlayChair < 0 || state.lastPlay.type == 0;
    if (leading ? Lead(rules, chair, hand, n, move.play) : Follow(rules, chair, hand, n, move.play))
        move.pass = false;
    return move;
}

} // namespace tools
