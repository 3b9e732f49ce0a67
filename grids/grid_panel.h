#pragma once
// The inspection grids of the diagnostic mode: the trip grid (filled by the
// conversion while the panel is shown), and the header, trailer and sample
// grids of the trip selected in it.
//
// Interface thread only. The trip list belongs to the window; the panel
// keeps no pointer into it. A trip row names its trip by index and by the
// generation of the trip list it was written for; the trip is fetched through
// the trip source when the row is selected, and only while no batch runs and
// the row's generation is still the current one. The detail grids show a copy
// of the selected trip, so nothing they show can refer to released trips.
#include <QPersistentModelIndex>
#include <QWidget>

#include <functional>
#include <memory>
#include <vector>

#include "dtg/records.h"
#include "grids/trip_row.h"

class QSplitter;
class QTableView;

namespace vorn::grids {

class TripGridModel;
class HeaderGridModel;
class TrailerGridModel;
class SampleGridModel;

class GridPanel : public QWidget {
  Q_OBJECT
 public:
  // Returns the trip of `row` if the row's generation is still the current
  // one, else nullptr.
  using TripSource = std::function<Trip*(const TripRow& row)>;

  explicit GridPanel(QWidget* parent = nullptr);
  ~GridPanel() override;

  void setTripSource(TripSource source);

  // "Sec Data Save": the sample grid to `fileName` (see csvFileName()).
  bool saveSamplesCsv(const QString& fileName, QString* error) const;
  // A trip is selected and its seconds are in the sample grid.
  bool hasTripShown() const { return detailsShown_; }

  QTableView* tripView() const { return tripView_; }
  QTableView* headerView() const { return headerView_; }
  QTableView* trailerView() const { return trailerView_; }
  QTableView* sampleView() const { return sampleView_; }
  TripGridModel* tripModel() const { return tripModel_; }
  HeaderGridModel* headerModel() const { return headerModel_; }
  TrailerGridModel* trailerModel() const { return trailerModel_; }
  SampleGridModel* sampleModel() const { return sampleModel_; }

  // True between the start of a trip-grid fill and its end.
  bool tripGridFilling() const { return filling_; }
  quint64 generation() const { return generation_; }
  bool batchRunning() const { return batchRunning_; }

 public slots:
  // The conversion's trip-grid fill. Rows are collected and shown together
  // when the fill ends; the trip grid does not repaint in between. A fill
  // that never gets its finish (the conversion ended in an error, the panel
  // was hidden at the end) is ended by the next start, the end of the batch
  // or the release of its trips, so the grid never stays frozen.
  // `pieceOfFile`: the conversion of a later piece of the file whose rows
  // are shown (a file converted while it is read); its rows join them.
  void tripGridStart(bool pieceOfFile = false);
  void tripGridRow(const vorn::grids::TripRow& row);
  // Shows the rows written, in the order of their numbers; the row count is
  // the number of rows written (the conversion's count is only a check).
  void tripGridFinish(int tripCount);
  // The trips of older generations are gone. Their rows keep their texts
  // (the trip grid shows the last conversion that ran with the panel shown)
  // but selecting them shows nothing; the detail grids, if they showed one
  // of those trips, are emptied, so the panel never shows two files at once.
  void tripsReleased(quint64 newGeneration);
  // While a batch runs a selection shows nothing.
  void setBatchRunning(bool running);

  // The selection handler of the trip grid: shows the trip of the model row
  // (the row as written, wherever the operator has dragged it).
  void showTripOfRow(int row);

 signals:
  void selectionFilled();

 private:
  void endTripGridFill();
  void onTripCurrentChanged(const QModelIndex& current);
  void showDetails(std::shared_ptr<const Trip> trip);
  // Gives the trip grid the width of its columns, so that the end time is
  // never cut off at the panel's right.
  int tripGridWidthNeeded() const;
  void fitTripGridWidth();

  TripGridModel* tripModel_;
  HeaderGridModel* headerModel_;
  TrailerGridModel* trailerModel_;
  SampleGridModel* sampleModel_;
  QTableView* tripView_;
  QTableView* headerView_;
  QTableView* trailerView_;
  QTableView* sampleView_;
  QSplitter* splitter_;

  TripSource source_;
  QPersistentModelIndex selectedByPress_;
  std::vector<TripRow> pendingRows_;
  bool filling_ = false;
  bool batchRunning_ = false;
  quint64 generation_ = 0;
  bool detailsShown_ = false;
  bool keepShownRows_ = false;  // the fill under way adds to the rows shown  // the detail grids show a trip of generation_
};

}  // namespace vorn::grids

namespace vorn {
using grids::GridPanel;
}  // namespace vorn
