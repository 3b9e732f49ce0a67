#pragma once
// The current local date and time, behind an interface so that tests can set it.
#include "base/date_time.h"

namespace vorn {

class Clock {
 public:
  virtual ~Clock() = default;
  virtual CivilTime now() const = 0;
};

// Local wall-clock time of the machine.
class SystemClock final : public Clock {
 public:
  CivilTime now() const override;
};

// A clock that shows whatever it was last set to.
class ManualClock final : public Clock {
 public:
  explicit ManualClock(CivilTime t = {2014, 3, 25, 14, 5, 9, 0}) : t_(t) {}
  CivilTime now() const override { return t_; }
  void set(CivilTime t) { t_ = t; }

 private:
  CivilTime t_;
};

}  // namespace vorn
