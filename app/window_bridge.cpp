/*
 * Turns the events of a batch on the worker thread into calls queued for the window, which Qt runs
 * on the interface thread in the order they were posted. The calls carry copies of the paths,
 * texts and rows they need, because the batch has moved on by the time they run. Atomics carry the
 * stop request, the grid's visibility and the trip generation between the threads, and a mutex
 * guards the pending progress positions. Only keepWaitingForOutputFolder() holds the worker until
 * the window answers.
 */
#include "app/window_bridge.h"

#include <chrono>
#include <future>
#include <memory>
#include <utility>

#include "app/main_window.h"
#include "app/smooth_widgets.h"
#include "base/utf8_path.h"
#include "grids/grid_panel.h"
#include "grids/trip_row.h"
#include "texts/user_texts.h"

namespace vorn::app {

// The window is the context object, so calls still queued when it is destroyed are dropped. The
// queued connection returns at once, even when used from the interface thread.
template <class F>
void WindowBridge::post(F&& call) {
  QMetaObject::invokeMethod(&window_, std::forward<F>(call), Qt::QueuedConnection);
}

void WindowBridge::setStatus(StatusText text) {
  post([w = &window_, text] { w->setStatus(text); });
}

void WindowBridge::waitingForOutputFolder(const std::filesystem::path& ksOutputFolder) {
  post([w = &window_] { w->stopStatusTimer(); });  // keeps the wait shown
  post([w = &window_, lines = outputFolderWaitLines(QString::fromStdString(pathUtf8(ksOutputFolder)))] {
    w->statusLines_ = lines;
    w->topPanel_->setCaptionHtml(app::statusCaptionHtml(lines));
  });
}

void WindowBridge::waitingForOutputFolderHeldBy(const std::filesystem::path& ksOutputFolder,
                                                const std::string& holder) {
  waitingForOutputFolder(ksOutputFolder);
  window_.screenLog_.append(texts::waitingForHolderLine(ksOutputFolder, holder));
}

bool WindowBridge::keepWaitingForOutputFolder(const std::filesystem::path& ksOutputFolder, const std::string& holder) {
  // Shared with the queued call because a stop can end this method first; a late answer then still
  // has a live promise to go to.
  auto answer = std::make_shared<std::promise<bool>>();
  std::future<bool> told = answer->get_future();
  post([w = &window_, answer, question = QString::fromStdString(texts::keepWaitingQuestion(ksOutputFolder, holder))] {
    answer->set_value(w->dialogs_->askKeepWaiting(w, question));
  });
  // Waking every 100 ms lets a stop end the wait soon; a plain get() would hold the worker until
  // somebody answered.
  while (told.wait_for(std::chrono::milliseconds(100)) != std::future_status::ready)
    if (stop_.load()) return false;
  try {
    return told.get();
  } catch (const std::future_error&) {  // the window went before it could ask
    return false;
  }
}

void WindowBridge::batchFinished(bool stopped) {
  // A stopped batch leaves its caption as it is.
  if (!stopped) post([w = &window_] { w->startStatusTimer(); });
}

void WindowBridge::readingStarted(const std::filesystem::path& file) {
  // A new file begins, so its first conversion is not a further piece.
  fileConversionStarted_ = false;
  post([w = &window_, file] {
    w->stopStatusTimer();
    w->gridFileStarted(file);
  });
}

void WindowBridge::releasingTrips(std::size_t) { setStatus(StatusText::MemoryRelease); }

void WindowBridge::scanningRecords(const std::filesystem::path&) { setStatus(StatusText::Analysing); }

void WindowBridge::conversionStarted(int) {
  setStatus(StatusText::Generating);
  // The trip grid follows the conversion only while its panel is shown.
  gridFilling_ = gridShown_.load();
  // Yields the old value and sets the flag even while the grid is hidden. A file converted in
  // three pieces gives false, true, true.
  const bool pieceOfFile = std::exchange(fileConversionStarted_, true);
  if (gridFilling_) post([w = &window_, pieceOfFile] { w->tripGridStarted(pieceOfFile); });
}

void WindowBridge::tripConverted(const Trip& trip, int index, const std::string&, std::string_view) {
  tripGridRow(trip, index);
}

void WindowBridge::tripSkipped(const Trip& trip, int index, TripSkipReason) { tripGridRow(trip, index); }

void WindowBridge::tripGridRow(const Trip& trip, int index) {
  // The row is stamped with the generation current now, which ties it to trips that a later
  // release step makes invalid.
  if (!gridFilling_) return;
  // The row's texts are made here, where the trip is; the grid gets plain data.
  post([w = &window_, row = tripRowFor(trip, index, generation_.load())] { w->inspectionGrids_->tripGridRow(row); });
}

void WindowBridge::conversionEnded(int tripCount) {
  if (!gridFilling_) return;
  gridFilling_ = false;
  post([w = &window_, tripCount] { w->tripGridFinished(tripCount); });
}

void WindowBridge::fileConverted() {
  setStatus(StatusText::Completion);
  post([w = &window_] { w->applyCompletionLayout(); });
}

void WindowBridge::stepStarted(BatchStep step, std::int64_t maximum) {
  // The step's value is the index, so the values must stay within the array's four slots.
  stepBars_[static_cast<int>(step)] = createProgress(maximum);
  switch (step) {
    case BatchStep::Release: {
      // The previous file's trips are released now: rows written for them
      // must never be read again.
      const std::uint64_t generation = ++generation_;
      // The counter has already changed on the worker, so generation() can be ahead of what the
      // window has been told until this call runs.
      post([w = &window_, generation] {
        w->tripsReleased(generation);
        w->applyReleaseHeight();
      });
      break;
    }
    case BatchStep::Scan: post([w = &window_] { w->applyReadingLayout(); }); break;
    case BatchStep::Batch:
    case BatchStep::Conversion: break;
  }
}

void WindowBridge::stepAdvanced(BatchStep step, std::int64_t position) {
  setProgress(stepBars_[static_cast<int>(step)], position);
}

// Ids start at 1, so 0 marks a slot without a bar.
void WindowBridge::stepEnded(BatchStep step) { destroyProgress(std::exchange(stepBars_[static_cast<int>(step)], 0)); }

WindowBridge::ProgressId WindowBridge::createProgress(std::int64_t maximum) {
  // The id is handed out without waiting for the bar. Posting order ensures the bar is made before
  // any call moves or destroys it.
  const ProgressId id = nextProgressId_.fetch_add(1);
  post([w = &window_, id, maximum] { w->createProgressBar(id, maximum); });
  return id;
}

void WindowBridge::setProgress(ProgressId id, std::int64_t position) {
  {
    std::lock_guard lock(pendingMutex_);
    PendingPosition& pending = pending_[id];
    pending.position = position;
    // A call already under way will pick up the new position. If 10, 20 and 30 arrive before it
    // runs, one call shows 30.
    if (pending.posted) return;
    pending.posted = true;
  }
  // This call holds the bridge itself, so the bridge must outlive the calls still queued.
  post([this, id] {
    std::int64_t position;
    {
      std::lock_guard lock(pendingMutex_);
      auto it = pending_.find(id);
      if (it == pending_.end()) return;
      position = it->second.position;
      // Cleared under the same lock that read the position, so a later position posts a new call
      // and none is lost. The bar moves outside the lock, so the worker does not wait for it.
      it->second.posted = false;
    }
    window_.moveProgressBar(id, position);
  });
}

void WindowBridge::destroyProgress(ProgressId id) {
  post([this, id] {
    {
      std::lock_guard lock(pendingMutex_);
      // Erased in the queued call, not on the worker: a move posted earlier would otherwise find
      // no entry, and the last position would not be shown.
      pending_.erase(id);
    }
    window_.destroyProgressBar(id);
  });
}

}  // namespace vorn::app
