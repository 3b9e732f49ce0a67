/*
 * Turns a choice of period into its first and last day.
 */
#include "report/period_choice.h"

namespace vorn::report {

std::pair<QDate, QDate> periodDays(PeriodChoice choice, QDate today, QDate from, QDate to) {
  const QDate monthStart(today.year(), today.month(), 1);
  switch (choice) {
    case PeriodChoice::ThisMonth: return {monthStart, today};
    // The day before this month's first ends the last month, whatever its length: in March 2024
    // that gives 1 to 29 February.
    case PeriodChoice::LastMonth: return {monthStart.addMonths(-1), monthStart.addDays(-1)};
    case PeriodChoice::DateRange: break;
  }
  if (to < from) std::swap(from, to);
  return {from, to};
}

}  // namespace vorn::report
