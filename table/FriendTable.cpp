// This game's table side: dealing with the called card and the hidden
// friend, checking and applying plays, finishing places, passing the lead and
// the per-seat copies of the table state.

#include "table/FriendCardRules.h"
#include "table/Random.h"
#include "platform/Bytes.h"

#include "platform/Clock.h"

#include <algorithm>
#include <cstring>

namespace table {

using platform::StoreI32Array;

// The state is allocated once. Later calls keep it, and with it the values already stored.
int FriendCardRules::PrepareState()
{
    if (!m_state) {
        m_state = std::make_unique<FriendTableState>();
        InitTableState(m_state.get());
    }
    return 1;
}

void FriendCardRules::Reset(bool full)
{
    // The base reset runs before the game's own fields are cleared.
    CardTable::Reset(full);
    PrepareState();
    m_calledCard = -1;
    m_calledRound = 0;
    m_friendChair = -1;
    m_dealMode = 0;
    // The turn lengths survive a reset between deals: cleared to 0 they would
    // give every turn a one-second limit.
    int turnLength[kFriendChairs];
    for (int c = 0; c < kFriendChairs; ++c)
        turnLength[c] = m_state->chair[c][kTurnLength];
    InitTableState(m_state.get());
    std::fill(m_cardIndex, m_cardIndex + kFriendCards, -1);
    ClearHeld();
    for (auto& hand : m_dealt)
        FillMinusOne(hand, kFriendHandSize);
    for (int c = 0; c < kFriendChairs; ++c)
        m_state->chair[c][kTurnLength] = full ? 20 : turnLength[c];
    if (full) {
        m_presetBanker = -1;
        std::memset(m_history, 0, sizeof m_history);
        std::memset(m_historyTotal, 0, sizeof m_historyTotal);
        m_historyCount = 0;
        std::memset(m_lastSign, 0, sizeof m_lastSign);
    }
    m_unusedWord = -1;
    m_endAtNextFinish = false;
}

// Unlike Reset, this always sets the turn lengths to 20 and always clears the history, but keeps
// m_lastSign.
int FriendCardRules::ResetRound()
{
    GameTable::ResetRound();
    m_dealMode = 0;
    // With every team at -1, GetPartnerChair finds no partner until the next deal sets the teams.
    for (int c = 0; c < kMaxChairs; ++c)
        m_team[c] = -1;
    PrepareState();
    InitTableState(m_state.get());
    for (int c = 0; c < kFriendChairs; ++c)
        m_state->chair[c][kTurnLength] = 20;
    std::fill(m_cardIndex, m_cardIndex + kFriendCards, -1);
    ClearHeld();
    m_presetBanker = -1;
    std::memset(m_history, 0, sizeof m_history);
    std::memset(m_historyTotal, 0, sizeof m_historyTotal);
    m_historyCount = 0;
    return 0;
}

// Each chair has two 64-bit words per set, covering the 108 positions in the cards array.
void FriendCardRules::ClearHeld()
{
    std::memset(m_held, 0, sizeof m_held);
    std::memset(m_onTable, 0, sizeof m_onTable);
}

// A bit stands for the card's position in the cards array, not its id. Position 70 is bit 6 of
// word 1. Clearing the bit for every chair first means a card that moved between chairs or states
// is never left in two sets.
void FriendCardRules::RefreshHeld(int id)
{
    if (id < 0 || id >= kFriendCards || m_cardIndex[id] < 0)
        return;
    const int index = m_cardIndex[id];
    const uint64_t bit = uint64_t { 1 } << (index % 64);
    for (int c = 0; c < kFriendChairs; ++c) {
        m_held[c][index / 64] &= ~bit;
        m_onTable[c][index / 64] &= ~bit;
    }
    const CardRecord& card = m_state->cards[index];
    if (card.owner >= 0 && card.owner < kFriendChairs) {
        if (card.state == kCardInHand)
            m_held[card.owner][index / 64] |= bit;
        else if (card.state == kCardOnTable)
            m_onTable[card.owner][index / 64] |= bit;
    }
}

// Maps an id to its record through its position. Out-of-range ids and ids with no position give
// null.
CardRecord* FriendCardRules::CardOf(int id)
{
    if (id < 0 || id >= kFriendCards || m_cardIndex[id] < 0)
        return nullptr;
    return &m_state->cards[m_cardIndex[id]];
}

const CardRecord* FriendCardRules::FindCard(int id) const
{
    if (id < 0 || id >= kFriendCards || m_cardIndex[id] < 0)
        return nullptr;
    return &m_state->cards[m_cardIndex[id]];
}

int FriendCardRules::ChooseBanker()
{
    return RandomBelow(m_chairCount);
}

// The round banker is the deal's banker, and the arguments are ignored.
int FriendCardRules::ChooseRoundBanker(const int*, int)
{
    return m_banker;
}

void FriendCardRules::DealCards()
{
    PrepareState();
    FriendTableState& s = *m_state;
    // A state that holds an earlier deal starts afresh (the owner may deal
    // again without a reset); the turn lengths and the level stay.
    if (s.dealIndex != 0) {
        int turnLength[kFriendChairs];
        for (int c = 0; c < kFriendChairs; ++c)
            turnLength[c] = s.chair[c][kTurnLength];
        const int level = s.level;
        InitTableState(&s);
        for (int c = 0; c < kFriendChairs; ++c)
            s.chair[c][kTurnLength] = turnLength[c];
        s.level = level;
    }
    s.dealIndex = 0;
    // The all-have flags choose the deal mode, with the 4000 flag taking precedence over the 4
    // flag.
    m_dealMode = m_allHave[2] ? 16 : (m_allHave[1] ? 8 : 0);
    // A preset banker (first place of the last deal, from CheckChairFinished) keeps the bank, and
    // otherwise the banker is drawn at random.
    const int banker = m_presetBanker >= 0 && m_presetBanker < kFriendChairs ? m_presetBanker : ChooseBanker();
    m_banker = banker;

    // Shuffle: a key per id, larger keys first (exchange sort).
    const TablePlayer* first = m_players[0];
    const platform::LocalTime now = platform::LocalNow();
    SeedRandom(platform::TickMs() + 10u * static_cast<uint32_t>(now.second)
        + static_cast<uint32_t>(first ? first->seeds[0] : 0));
    struct Keyed {
        int key;
        int id;
    } order[kFriendCards];
    for (int id = 0; id < kFriendCards; ++id)
        order[id] = Keyed { NextRandom() % 108000, id };
    // Distinct keys have one descending order, which a quick sort finds; only
    // equal keys need the exchange sort itself to come out the same.
    Keyed sorted[kFriendCards];
    std::copy(order, order + kFriendCards, sorted);
    std::sort(sorted, sorted + kFriendCards, [](const Keyed& a, const Keyed& b) { return a.key > b.key; });
    bool ties = false;
    for (int i = 1; i < kFriendCards && !ties; ++i)
        ties = sorted[i].key == sorted[i - 1].key;
    if (ties) {
        // Each outer pass leaves the largest key that remains at i. The order of the swaps fixes
        // where equal keys end up.
        for (int i = 0; i < kFriendCards; ++i) {
            for (int j = i + 1; j < kFriendCards; ++j) {
                if (order[i].key < order[j].key)
                    std::swap(order[i], order[j]);
            }
        }
    } else {
        std::copy(sorted, sorted + kFriendCards, order);
    }
    ClearHeld();
    // Each record starts in the deck with no owner, and its position is its index.
    for (int i = 0; i < kFriendCards; ++i) {
        int id = order[i].id;
        s.cards[i] = CardRecord { id, CallCardValue(id), CallCardSuit(id), CallCardFace(id), kCardInDeck, -1, i, 0 };
        m_cardIndex[id] = i;
    }

    // The called card is one the banker will receive; the other copy of its
    // face must go to someone else, the hidden friend.
    const bool inChairOrder = m_presetBanker < 0 || m_roundCount <= 1;
    const int calledIndex = inChairOrder ? banker + 56 : 0;
    m_calledCard = s.cards[calledIndex].id;
    m_calledRound = inChairOrder ? 14 : 0;
    const int face = m_calledCard % kFacesPerDeck;
    // Any other copy of the called face that would also reach the banker is swapped 1 to 3 places
    // away. That changes its position mod 4, so another chair receives it. The swap never moves
    // the called card itself, because that card's position has the same remainder mod 4 as j.
    for (int j = 0; j < kFriendCards; ++j) {
        int id = s.cards[j].id;
        if (id == m_calledCard || id % kFacesPerDeck != face)
            continue;
        bool toBanker = inChairOrder ? (j - calledIndex) % 4 == 0 : j % 4 == 0;
        if (!toBanker)
            continue;
        SeedRandom(SecondsOf(now));
        int r = NextRandom() % 3 + 1;
        // The direction keeps t inside the array. Copies before the called index, or in the first
        // 54 places, move forward, and the rest move back.
        bool later = inChairOrder ? j < calledIndex : j < 54;
        int t = later ? j + r : j - r;
        std::swap(s.cards[j], s.cards[t]);
        s.cards[j].position = j;
        s.cards[t].position = t;
        m_cardIndex[s.cards[j].id] = j;
        m_cardIndex[s.cards[t].id] = t;
    }

    for (auto& histogram : m_handHistogram)
        histogram.fill(0);
    int dealtCount[kFriendChairs] = {};
    // Twenty-seven rounds of four cards deal all 108 cards. m_dealt keeps each hand in the order
    // it was dealt.
    for (int round = 0; round < kFriendHandSize; ++round) {
        int chair = inChairOrder ? 0 : banker;
        for (int k = 0; k < kFriendChairs; ++k) {
            int id = DealCardTo(chair);
            if (id >= 0 && dealtCount[chair] < kFriendHandSize)
                m_dealt[chair][dealtCount[chair]++] = id;
            chair = inChairOrder ? chair + 1 : NextChair(chair);
        }
    }

    // The friend is whoever owns the other copy of the called face. The first copy found by
    // position decides.
    m_friendChair = -1;
    for (int i = 0; i < kFriendCards; ++i) {
        int id = s.cards[i].id;
        if (id != m_calledCard && id % kFacesPerDeck == face) {
            m_friendChair = s.cards[i].owner;
            break;
        }
    }
    // The banker and the friend form team 0, and the other chairs form team 1.
    for (int c = 0; c < kFriendChairs; ++c)
        m_team[c] = (c == banker || c == m_friendChair) ? 0 : 1;
    SetCurrentChair(banker, 20);
}

// Takes the next undealt position. It returns -1 once the deck is used up or when the chair is out
// of range.
int FriendCardRules::DealCardTo(int chair)
{
    FriendTableState& s = *m_state;
    if (s.dealIndex < 0 || s.dealIndex >= kFriendCards || chair < 0 || chair >= kFriendChairs)
        return -1;
    CardRecord& card = s.cards[s.dealIndex++];
    card.state = kCardInHand;
    card.owner = chair;
    card.position = 0;
    if (card.value > 0 && card.value < kHistogramSize)
        ++m_handHistogram[chair][card.value];
    RefreshHeld(card.id);
    return card.id;
}

// The card must belong to the chair it moves from. The hand histograms move only for a card still
// in hand.
int FriendCardRules::MoveCardOwner(int from, int to, int id)
{
    CardRecord* card = CardOf(id);
    if (!card || card->owner != from || from < 0 || from >= kFriendChairs || to < 0 || to >= kFriendChairs)
        return 0;
    card->owner = to;
    if (card->state == kCardInHand && card->value > 0 && card->value < kHistogramSize) {
        --m_handHistogram[from][card->value];
        ++m_handHistogram[to][card->value];
    }
    RefreshHeld(id);
    return 1;
}

// An owner outside the chairs is stored as given. RefreshHeld then leaves the card out of every
// chair's sets.
int FriendCardRules::SetCardState(int id, int owner, int state)
{
    CardRecord* card = CardOf(id);
    if (!card)
        return 0;
    card->owner = owner;
    card->state = state;
    RefreshHeld(id);
    return 1;
}

// Walks the chair's held bits lowest first, so cards come out in deal-position order. The count is
// capped at m_handSize, so out needs that much room.
int FriendCardRules::GetHandCards(int chair, int* out) const
{
    if (chair < 0 || chair >= kFriendChairs)
        return 0;
    int n = 0;
    for (int word = 0; word < 2; ++word) {
        for (uint64_t bits = m_held[chair][word]; bits != 0 && n < m_handSize; bits &= bits - 1)
            out[n++] = m_state->cards[word * 64 + __builtin_ctzll(bits)].id;
    }
    return n;
}

// Wildcards never count as the highest card. Among equal orders the first one by position wins,
// and -1 means the chair holds no other card.
int FriendCardRules::GetHighestCard(int chair) const
{
    int level = m_state->level;
    int best = -1;
    int bestOrder = 0;
    for (const CardRecord& card : m_state->cards) {
        if (card.owner != chair || card.state != kCardInHand || IsWildcard(card.id))
            continue;
        int order = CallCardOrder(card.id, level);
        if (best < 0 || order > bestOrder) {
            best = card.id;
            bestOrder = order;
        }
    }
    return best;
}

// Empty places are skipped, so an empty or all-empty list counts as owned.
bool FriendCardRules::OwnsCards(int chair, const int* cards, int n) const
{
    for (int i = 0; i < n; ++i) {
        if (cards[i] == kNoCard)
            continue;
        const CardRecord* card = FindCard(cards[i]);
        // A card already played is no longer the chair's to play.
        if (!card || card->owner != chair || card->state != kCardInHand)
            return false;
    }
    return true;
}

// Cards this chair left on the table become played, and its on-table bits are cleared.
void FriendCardRules::ClearTableCardsOf(int chair)
{
    if (chair < 0 || chair >= kFriendChairs)
        return;
    for (int word = 0; word < 2; ++word) {
        for (uint64_t bits = m_onTable[chair][word]; bits != 0; bits &= bits - 1) {
            CardRecord& card = m_state->cards[word * 64 + __builtin_ctzll(bits)];
            if (card.owner == chair && card.state == kCardOnTable)
                card.state = kCardPlayed;
        }
        m_onTable[chair][word] = 0;
    }
}

void FriendCardRules::ClearTableCards()
{
    for (int c = 0; c < kFriendChairs; ++c)
        ClearTableCardsOf(c);
}

bool FriendCardRules::ValidatePlay(const PlayMessage& message)
{
    const PlayRecord& claim = message.play;
    if (!IsTurnOf(message))
        return false;
    // In one pass: every card is the chair's, in its hand, and named once (a
    // repeated id would be taken from the hand twice); the cards are
    // gathered without the empty places between them.
    const int chair = message.Chair();
    uint64_t seen[2] = {};
    int cards[kMaxPlayCards];
    int n = 0;
    for (int id : claim.cards) {
        if (id == kNoCard)
            continue;
        if (id < 0 || id >= kFriendCards || m_cardIndex[id] < 0)
            return false;
        const CardRecord* card = &m_state->cards[m_cardIndex[id]];
        if (card->owner != chair || card->state != kCardInHand)
            return false;
        // The seen set is indexed by id. That works because ids stay below 108 after the range
        // check.
        uint64_t bit = uint64_t { 1 } << (id % 64);
        if (seen[id / 64] & bit)
            return false;
        seen[id / 64] |= bit;
        cards[n++] = id;
    }
    // The claimed count must match the real cards, and a claim with no cards is refused.
    if (n != claim.count || n <= 0)
        return false;
    PlayList& list = m_scratchList;
    list.count = 0; // the collectors clear each entry they fill
    // FindPlays collects the readings of these cards for the claimed type. None means the cards
    // cannot form that type.
    if (FindPlays(message.Chair(), cards, n, list, claim.type) == 0)
        return false;
    // The play is what the rules read from its cards, not what the message
    // says of them: the claimed type, value and count must be that reading.
    const bool following = m_state->lastPlayChair >= 0 && m_state->lastPlay.type != 0;
    if (following) {
        if (PickBeatingPlay(m_state->lastPlay, list) == 0)
            return false;
    } else {
        PickStrongestPlay(list);
    }
    // The picker leaves its choice in the first entry.
    const PlayRecord& read = list.entries[0];
    if (read.type != claim.type || read.value != claim.value || read.count != claim.count || read.mask != claim.mask)
        return false;
    return !following || CanBeat(m_state->lastPlay, read);
}

// Front entries fill from index 0 upward, and back entries fill from the last place downward. For
// example, with 3 front and 2 back entries, the next front entry goes at 3 and the next back entry
// at kChairListSize - 3.
void FriendCardRules::ListCard(int chair, int id, bool front)
{
    FriendTableState& s = *m_state;
    // Both ends share 28 places; a full list takes no more.
    if (s.bombListed[chair] + s.jokerListed[chair] >= kChairListSize)
        return;
    if (front)
        s.lists[chair][s.bombListed[chair]++] = id;
    else
        s.lists[chair][kChairListSize - 1 - s.jokerListed[chair]++] = id;
}

int FriendCardRules::ApplyPlay(PlayMessage& message)
{
    FriendTableState& s = *m_state;
    const int chair = message.Chair();
    if (chair < 0 || chair >= kFriendChairs)
        return 0;
    const PlayRecord& play = message.play;
    // The play becomes the one to beat before its cards are moved. ApplyPlay does not check the
    // play again.
    s.lastPlayChair = chair;
    s.lastPlay = play;
    const int calledFace = m_calledCard >= 0 ? m_calledCard % kFacesPerDeck : -1;
    int jokers = 0;
    int ordinary = 0;
    for (int i = 0; i < kMaxPlayCards; ++i) {
        CardRecord* card = CardOf(play.cards[i]);
        if (!card)
            continue;
        // The histogram drops only for cards that were still in this chair's hand.
        if (card->state == kCardInHand && card->owner == chair && card->value > 0 && card->value < kHistogramSize)
            --m_handHistogram[chair][card->value];
        card->state = kCardOnTable;
        card->owner = chair;
        card->position = i;
        card->extra = play.count;
        RefreshHeld(card->id);
        // The friend is revealed the first time the friend chair plays the other copy of the
        // called face. After that it stays set.
        if (s.friendRevealed == -1 && chair == m_friendChair && card->id != m_calledCard
            && card->id % kFacesPerDeck == calledFace)
            s.friendRevealed = chair;
        if (IsJoker(card->id))
            ++jokers;
        else
            ++ordinary;
    }
    // Jokers are listed at the back for any play that has them. Ordinary cards go to the front
    // only in a bomb of more than three of them.
    if (play.type == CT_BOMB || jokers > 0) {
        bool bombCards = play.type == CT_BOMB && ordinary > 3;
        for (int i = 0; i < kMaxPlayCards; ++i) {
            int id = play.cards[i];
            if (!CardOf(id))
                continue;
            // Jokers only at the back, even where they are no wildcards.
            if (IsJoker(id))
                ListCard(chair, id, false);
            else if (bombCards)
                ListCard(chair, id, true);
        }
    }
    // The chair's running score mirrors its play total until ScoreChair replaces it at the result.
    int points = ScorePlay(chair, play);
    s.runningScore[chair] = s.chair[chair][kChairScore];
    OnTurnTimer(chair);
    SetStatus(kStatusPlaying | kStatusPlayPhase);
    return points;
}

int FriendCardRules::OnTurnTimer(int chair)
{
    if (chair >= 0 && chair < kFriendChairs) {
        // Adds the whole seconds since the last status change to the chair's time count, and sets
        // its timeout length back to 20.
        m_state->chair[chair][kTimeoutSeconds] += static_cast<int>((platform::TickMs() - m_statusTick) / 1000u);
        m_state->chair[chair][kTimeoutLength] = 20;
    }
    return 20;
}

void FriendCardRules::OnPlayApplied()
{
    SetStatus(kStatusPlaying | kStatusPlayPhase);
}

// Gives -1 when no chair holds that place.
int FriendCardRules::ChairOfPlace(int place) const
{
    for (int c = 0; c < kFriendChairs; ++c) {
        if (m_state->place[c] == place)
            return c;
    }
    return -1;
}

int FriendCardRules::GetPartnerChair(int chair) const
{
    if (chair < 0 || chair >= kFriendChairs)
        return -1;
    for (int c = 0; c < kFriendChairs; ++c) {
        // The first other chair on the same team is the partner. A chair with no team (-1) has
        // none.
        if (c != chair && m_team[c] == m_team[chair] && m_team[c] != -1)
            return c;
    }
    return -1;
}

int FriendCardRules::CheckChairFinished(PlayMessage& message)
{
    FriendTableState& s = *m_state;
    const int chair = m_currentChair;
    if (chair < 0 || chair >= kFriendChairs)
        return 0;
    // The place is the order of finishing, so the first chair to empty its hand gets place 1.
    if (GetHandCount(chair) == 0 && !s.finished[chair]) {
        s.finished[chair] = 1;
        int finishedCount = 0;
        for (int c = 0; c < kFriendChairs; ++c)
            finishedCount += s.finished[c] ? 1 : 0;
        s.place[chair] = finishedCount;
        message.head[PlayMessage::kWord24] = finishedCount;
        int partner = GetPartnerChair(chair);
        // The deal ends when the partner has already finished, or when it is forced. The chairs
        // left get the next places in chair order. For example, if chairs 1, 3 and then 0 finish
        // and 0's partner is out, chair 2 gets place 4.
        if (m_endAtNextFinish || (partner >= 0 && s.finished[partner])) {
            int next = finishedCount + 1;
            for (int c = 0; c < kFriendChairs; ++c) {
                if (s.place[c] == 0)
                    s.place[c] = next++;
            }
            m_resultKind = 1;
            message.head[PlayMessage::kWord20] = chair;
            // The winner of place 1 banks the next deal.
            m_presetBanker = ChairOfPlace(1);
            return 1;
        }
    }
    // Otherwise the turn moves to the next chair that still has cards. It clears the table cards
    // of each chair it passes, and takes at most four steps.
    int next = chair;
    for (int k = 0; k < kFriendChairs; ++k) {
        next = NextChair(next);
        SetCurrentChair(next, s.chair[next][kTurnLength]);
        ClearTableCardsOf(next);
        if (GetHandCount(next) > 0)
            break;
    }
    message.head[PlayMessage::kWord20] = next;
    return 0;
}

int FriendCardRules::LeadAfterClosedRound(int winner) const
{
    // The winner keeps the lead while it holds cards. With the friend still hidden, the next two
    // chairs are tried. Once the friend is revealed, the winner's partner leads.
    if (GetHandCount(winner) > 0)
        return winner;
    if (m_state->friendRevealed == -1) {
        int next = NextChair(winner);
        if (GetHandCount(next) > 0)
            return next;
        int after = NextChair(next);
        if (GetHandCount(after) > 0)
            return after;
    } else {
        int partner = GetPartnerChair(winner);
        if (partner >= 0 && GetHandCount(partner) > 0)
            return partner;
    }
    // Not reached in a deal that goes on; any chair still holding cards.
    for (int c = NextChair(winner), k = 0; k < kFriendChairs; ++k, c = NextChair(c)) {
        if (GetHandCount(c) > 0)
            return c;
    }
    return winner;
}

int FriendCardRules::AdvanceTurn(PlayMessage& message)
{
    FriendTableState& s = *m_state;
    if (s.lastPlayChair < 0 || m_currentChair < 0 || m_currentChair >= kFriendChairs)
        return 0; // an open round has nothing to pass on
    if (message.Chair() != m_currentChair)
        return 0; // only the chair holding the turn passes
    int chair = m_currentChair;
    // The walk stops on reaching the last player. Each chair passed gets the turn, and its table
    // cards are cleared.
    for (int k = 0; k < kFriendChairs; ++k) {
        chair = NextChair(chair);
        if (chair == s.lastPlayChair)
            break;
        SetCurrentChair(chair, s.chair[chair][kTurnLength]);
        ClearTableCardsOf(chair);
        if (GetHandCount(chair) > 0) {
            // The next chair to act is recorded, with word 20 set to 0 to show the round is still
            // open.
            message.head[PlayMessage::kWord16] = chair;
            message.head[PlayMessage::kWord20] = 0;
            return 1;
        }
    }
    // Everyone else passed: the round goes to the last player.
    const int winner = s.lastPlayChair;
    message.head[PlayMessage::kWord24] = winner;
    // Closing the round clears the play to beat and all table cards, and word 20 set to 1 marks it
    // closed.
    s.lastPlayChair = -1;
    s.lastPlay.Zero();
    ClearTableCards();
    message.head[PlayMessage::kWord20] = 1;
    int leader = LeadAfterClosedRound(winner);
    SetCurrentChair(leader, s.chair[leader][kTurnLength]);
    message.head[PlayMessage::kWord16] = leader;
    return 1;
}

void FriendCardRules::FillSnapshot(std::span<uint8_t> out)
{
    // The header is refreshed inside the shared state itself, with every hand place set to -1,
    // before it is written out.
    FriendStartInfo& h = m_state->header;
    std::memcpy(h.gameId, m_gameId, sizeof h.gameId);
    h.roundCount = m_roundCount;
    h.baseSilver = m_baseSilver;
    h.baseScore = m_baseScore;
    h.allFlag4 = m_allHave[1];
    h.allFlag4000 = m_allHave[2];
    h.banker = m_banker;
    h.currentChair = m_currentChair;
    h.status = m_status;
    h.constant20 = 20;
    h.constant90 = 90;
    h.constant3 = 3;
    h.handSize = kFriendHandSize;
    FillMinusOne(h.cards, kFriendHandSize);
    h.calledCard = m_calledCard;
    h.calledRound = m_calledRound;
    h.friendChair = m_friendChair;
    h.Write(out);
}

int FriendCardRules::FillStartInfo(std::span<uint8_t> out, int chair, bool none)
{
    if (out.size() < FriendStartInfo::kWireSize)
        return 0;
    std::fill(out.begin(), out.begin() + FriendStartInfo::kWireSize, uint8_t { 0 });
    // The snapshot is written first. A copy of the header carrying this chair's hand then
    // overwrites it, unless no hand is asked for.
    FillSnapshot(out);
    FriendStartInfo info = m_state->header;
    info.handSize = kFriendHandSize;
    if (!none && chair >= 0 && chair < kFriendChairs)
        GetHandCards(chair, info.cards);
    info.Write(out);
    return static_cast<int>(FriendStartInfo::kWireSize);
}

int FriendCardRules::FillTableState(std::span<uint8_t> out, int chair, bool hideAll)
{
    if (out.size() < FriendTableState::kWireSize)
        return 0;
    FillSnapshot(out);
    // Works on a copy so that hiding cards never touches the live state.
    FriendTableState copy = *m_state;
    for (int c = 0; c < kFriendChairs; ++c) {
        copy.chair[c][kCardsInHand] = GetHandCount(c);
        copy.chairFlags[c] = GetChairFlags(c);
        copy.historyTotal[c] = m_historyTotal[c];
        for (int r = 0; r < kHistoryRounds; ++r)
            copy.history[c][r] = m_history[c][r];
    }
    copy.historyCount = m_historyCount;
    copy.turnSeconds = static_cast<int>((platform::TickMs() - m_turnStartTick) / 1000u);
    const bool valid = chair >= 0 && chair < kFriendChairs;
    const int partner = valid ? GetPartnerChair(chair) : -1;
    // A chair sees its own hand, and its partner's hand once its own is empty. hideAll hides every
    // hand. Each in-hand card carries its owner's hand count in extra.
    const bool showPartner = valid && GetHandCount(chair) == 0;
    for (CardRecord& card : copy.cards) {
        if (card.state != kCardInHand)
            continue;
        card.extra = card.owner >= 0 && card.owner < kFriendChairs ? GetHandCount(card.owner) : 0;
        bool visible = !hideAll && valid && (card.owner == chair || (showPartner && card.owner == partner));
        if (!visible) {
            // Hidden hands show neither the id nor what it would tell.
            card.id = -1;
            card.value = card.suit = card.face = 0;
        }
    }
    copy.Write(out);
    return static_cast<int>(FriendTableState::kWireSize);
}

int FriendCardRules::FillTableInfo(std::span<uint8_t> out) const
{
    if (out.size() < static_cast<size_t>(GetTableInfoSize()))
        return 0;
    CardTable::FillTableInfo(out);
    // The history rows go out chair by chair after the base table info, and the totals follow
    // them.
    StoreI32Array(out, 88, &m_history[0][0], kFriendChairs * kHistoryRounds);
    StoreI32Array(out, 1048, m_historyTotal, kFriendChairs);
    return GetTableInfoSize();
}

} // namespace table
