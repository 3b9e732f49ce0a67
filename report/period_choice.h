#pragma once
// The periods the report window offers over the fleet's ledger, as the
// first and last day they cover (both whole).
#include <utility>

#include <QDate>

namespace vorn::report {

enum class PeriodChoice { ThisMonth, LastMonth, DateRange };

// This month: from its first day to `today`; last month: the whole month
// before; a date range: from `from` to `to`, the two swapped when given
// the wrong way round.
std::pair<QDate, QDate> periodDays(PeriodChoice choice, QDate today, QDate from = {}, QDate to = {});

}  // namespace vorn::report
