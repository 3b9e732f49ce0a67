#pragma once
// The KS files a batch files are analysed on a thread of their own, so that
// keeping each file's analysis in the ledger costs the batch little: the
// filing hands over a copy of the KS text and goes on, and takes the
// finished analyses when it next files (the ledger is written on the
// batch's thread only). The texts waiting are bounded; past the bound the
// filing waits for the analysis to catch up.
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <exception>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <utility>
#include <vector>

#include "analysis/ks_text_analysis.h"
#include "analysis/thresholds.h"

namespace vorn::ledger {

class AnalysisQueue {
 public:
  struct Done {
    std::int64_t ksFileId;
    analysis::KsTextAnalysis analysis;
  };

  explicit AnalysisQueue(const analysis::ThresholdTable& thresholds);
  ~AnalysisQueue();
  AnalysisQueue(const AnalysisQueue&) = delete;
  AnalysisQueue& operator=(const AnalysisQueue&) = delete;

  void add(std::int64_t ksFileId, std::string_view ksText, std::string name, std::string folder);
  // The analyses finished so far; rethrows what the analysis threw.
  std::vector<Done> takeDone();
  // Waits until every text handed over is analysed, then takes them all.
  std::vector<Done> finish();

  static constexpr std::size_t kMaxWaitingBytes = std::size_t{16} << 20;

 private:
  struct Job {
    std::int64_t id;
    std::string text, name, folder;
  };
  void work();

  analysis::ThresholdTable thresholds_;
  std::mutex mutex_;
  std::condition_variable wake_, room_;
  std::deque<Job> jobs_;
  std::vector<Done> done_;
  std::size_t waitingBytes_ = 0;
  bool busy_ = false, quit_ = false;
  std::exception_ptr failure_;
  std::thread thread_;
};

}  // namespace vorn::ledger
