#pragma once
// The numbers of one game as the table plays it.
namespace rb::advisor {

inline constexpr int kRounds = 10;
// The round total from which the collect button shows.
inline constexpr int kBankMinimum = 300;
// Six thrown dice without a scoring die add this and bank the round.
inline constexpr int kSixDiceBonus = 500;
// The third farkle in a row costs this instead of nothing.
inline constexpr int kFarklePenalty = 500;
inline constexpr int kFarklesPerPenalty = 3;
// Every row value, bonus, penalty and so every score is a multiple of this.
inline constexpr int kPointStep = 50;

}  // namespace rb::advisor
