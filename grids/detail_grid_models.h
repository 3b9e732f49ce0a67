#pragma once
// The three grids that show the selected trip: its header (one row), its
// trailer with the computed odometer (one row) and its samples (one row per
// second). They hold their own copy of the trip, so that what they show can
// never refer to trips that have been released since; texts are made when a
// cell is drawn.
#include <memory>

#include "dtg/records.h"
#include "grids/grid_model.h"

namespace vorn::grids {

using TripSnapshot = std::shared_ptr<const Trip>;

class TripDetailModel : public GridModel {
  Q_OBJECT
 public:
  using GridModel::GridModel;

  // Replaces the whole content; nullptr shows the header row alone.
  void setTrip(TripSnapshot trip);
  const TripSnapshot& trip() const { return trip_; }

 protected:
  // Columns to show for this trip (the full set unless a grid says otherwise).
  virtual int columnsFor(const Trip&) const { return fullColumnCount(); }
  char decimalSeparator() const { return decimalSeparator_; }

  TripSnapshot trip_;

 private:
  char decimalSeparator_ = localeDecimalSeparator();
  static char localeDecimalSeparator();
};

class HeaderGridModel : public TripDetailModel {
  Q_OBJECT
 public:
  explicit HeaderGridModel(QObject* parent = nullptr);
  int rowCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
};

class TrailerGridModel : public TripDetailModel {
  Q_OBJECT
 public:
  explicit TrailerGridModel(QObject* parent = nullptr);
  int rowCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
};

class SampleGridModel : public TripDetailModel {
  Q_OBJECT
 public:
  explicit SampleGridModel(QObject* parent = nullptr);
  int rowCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;

 protected:
  // A trip without samples leaves the "No" column alone.
  int columnsFor(const Trip& trip) const override;
};

}  // namespace vorn::grids
