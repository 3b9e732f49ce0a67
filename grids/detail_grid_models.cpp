#include "grids/detail_grid_models.h"

#include <QLocale>

#include "grids/cell_text.h"

namespace vorn::grids {

namespace {
QString qtext(const std::string& s) { return QString::fromUtf8(s.data(), static_cast<qsizetype>(s.size())); }
}  // namespace

char TripDetailModel::localeDecimalSeparator() {
  const QString point = QLocale().decimalPoint();
  return point.size() == 1 && point[0].unicode() < 0x80 ? static_cast<char>(point[0].unicode()) : '.';
}

void TripDetailModel::setTrip(TripSnapshot trip) {
  beginResetModel();
  trip_ = std::move(trip);
  setColumnCountForReset(trip_ ? columnsFor(*trip_) : fullColumnCount());
  clearActiveCell();
  endResetModel();
}

HeaderGridModel::HeaderGridModel(QObject* parent) : TripDetailModel(kHeaderGridHeaders, false, parent) {}

int HeaderGridModel::rowCount(const QModelIndex& parent) const { return parent.isValid() || !trip_ ? 0 : 1; }

QVariant HeaderGridModel::data(const QModelIndex& index, int role) const {
  if (!trip_ || !index.isValid() || role != Qt::DisplayRole) return {};
  return qtext(headerCellText(*trip_, index.column(), decimalSeparator()));
}

TrailerGridModel::TrailerGridModel(QObject* parent) : TripDetailModel(kTrailerGridHeaders, false, parent) {}

int TrailerGridModel::rowCount(const QModelIndex& parent) const { return parent.isValid() || !trip_ ? 0 : 1; }

QVariant TrailerGridModel::data(const QModelIndex& index, int role) const {
  if (!trip_ || !index.isValid() || role != Qt::DisplayRole) return {};
  return qtext(trailerCellText(*trip_, index.column(), decimalSeparator()));
}

SampleGridModel::SampleGridModel(QObject* parent) : TripDetailModel(kSampleGridHeaders, true, parent) {}

int SampleGridModel::rowCount(const QModelIndex& parent) const {
  return parent.isValid() || !trip_ ? 0 : static_cast<int>(trip_->samples.size());
}

int SampleGridModel::columnsFor(const Trip& trip) const { return trip.samples.empty() ? 1 : smpcol::Count; }

QVariant SampleGridModel::data(const QModelIndex& index, int role) const {
  if (!trip_ || !index.isValid() || index.row() >= rowCount()) return {};
  if (role != Qt::DisplayRole) return fixedColumnRole(index, role);
  const auto k = static_cast<std::size_t>(index.row());
  return qtext(sampleCellText(trip_->samples[k], index.row(), index.column()));
}

}  // namespace vorn::grids
