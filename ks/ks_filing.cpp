/*
 * Picks the day-sequence number for each trip of a batch and words the result-log lines. decide
 * only looks a number up; filed marks it as taken, so it has to be called before the next decide
 * for the same stem, or both trips get one number.
 */
#include "ks/ks_filing.h"

#include <string>

namespace vorn::ks {

std::uint32_t WrittenNumbers::freeFrom(std::uint32_t from) {
  std::uint32_t free = from;
  for (auto it = next_.find(free); it != next_.end(); it = next_.find(free)) free = it->second;
  // Second walk over the same path, pointing every number on it straight at the free one: after 1,
  // 2 and 3 are written, freeFrom(1) returns 4 and leaves all three pointing to 4.
  for (auto it = next_.find(from); from != free; it = next_.find(from)) {
    from = it->second;
    it->second = free;
  }
  return free;
}

std::string filingLogText(const FilingDecision& decision, std::string_view fileName, ResultFolder folder) {
  std::string line(fileName);
  switch (decision.filing) {
    case Filing::Write: break;
    case Filing::AlreadyFiled: line += " 이미 변환된 운행"; break;
    case Filing::Longer:
      line += " 기록이 늘어난 같은 운행, 이전 파일 교체";
      if (decision.storedFolder != folder) {
        line += " (";
        line += resultFolderName(decision.storedFolder);
        line += " -> ";
        line += resultFolderName(folder);
        line += ')';
      }
      break;
    case Filing::Again: line += " 옮겨진 파일 다시 변환"; break;
    case Filing::BesideOther:
      line += " 시작시간이 같은 다른 기록: ";
      line += decision.storedName;
      break;
  }
  return line;
}

FilingDecision BatchFiling::decide(const TripToFile& trip) {
  FilingDecision decision;
  decision.number = written_[trip.stem.front + trip.stem.back].freeFrom(trip.dayNumber);
  return decision;
}

void BatchFiling::filed(const TripToFile& trip, const FilingDecision& decision, const std::string&) {
  written_[trip.stem.front + trip.stem.back].written(decision.number);
}

}  // namespace vorn::ks
