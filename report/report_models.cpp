#include "report/report_models.h"

#include <limits>

#include "analysis/report_text.h"
#include "report/ui_text.h"
#include "texts/report_texts.h"

namespace vorn::report {

namespace {

QString text(const std::string& s) { return QString::fromStdString(s); }

// Indices into analysis::rowHeadings().
constexpr std::size_t kPlateHeading = 1, kClassHeading = 2, kDriverCodeHeading = 3, kDriverNameHeading = 4,
                      kDateHeading = 5, kDurationHeading = 7,  // "운행 시간", sorted by its seconds
    kDistanceHeading = 8, kFirstFolderHeading = 11;
// The column that holds every result folder's count in one text, and the
// drivers' place in the ranking.
constexpr std::size_t kFoldersColumn = static_cast<std::size_t>(-1);
constexpr std::size_t kRankHeading = static_cast<std::size_t>(-2);

bool isFolderHeading(std::size_t i) {
  return i >= kFirstFolderHeading && i < kFirstFolderHeading + analysis::folderColumns().size();
}

// The row table's columns that say something about this kind of row over
// the batch: never the kind nor the day; the plate and class for vehicles
// only, the driver's code and name for drivers only; then (drivers) the
// place in the ranking, the rate per 100 km with the kilometres it is over,
// and the total, which a reader compares first and which must not need a
// scroll to the right; the result folders in one column, so that the
// behaviours fit beside them.
std::vector<std::size_t> columnsFor(ReportRowModel::Kind kind) {
  const std::size_t count = analysis::rowHeadings().size();
  const std::size_t rate = count - 1, total = count - 2;  // "100km당", "합계"
  std::vector<std::size_t> k;
  for (std::size_t i = 1; i < count; ++i) {
    if (i == kDateHeading && kind != ReportRowModel::Kind::Total) {  // right after the vehicle or driver
      if (kind == ReportRowModel::Kind::Drivers) k.push_back(kRankHeading);
      k.push_back(rate);
      k.push_back(kDistanceHeading);
      k.push_back(total);
    }
    if (i == kDateHeading) continue;
    if ((i == rate || i == total || i == kDistanceHeading) && kind != ReportRowModel::Kind::Total) continue;  // placed above
    const bool vehicle = i == kPlateHeading || i == kClassHeading;
    const bool driver = i == kDriverCodeHeading || i == kDriverNameHeading;
    if (vehicle && kind != ReportRowModel::Kind::Vehicles) continue;
    if (driver && kind != ReportRowModel::Kind::Drivers) continue;
    if (isFolderHeading(i)) {
      if (i == kFirstFolderHeading) k.push_back(kFoldersColumn);
      continue;
    }
    k.push_back(i);
  }
  return k;
}

QVariant sortValue(const QString& cell) {
  bool number = false;
  const double v = cell.toDouble(&number);
  if (number) return v;
  if (cell == QLatin1String("-")) return -1.0;  // a rate without distance sorts below every rate
  return cell;
}

bool numeric(const QString& cell) {
  bool number = false;
  cell.toDouble(&number);
  return number || cell.contains(QLatin1Char(':')) || cell == QLatin1String("-");
}

}  // namespace

// ---------------------------------------------------------------- report rows

ReportRowModel::ReportRowModel(Kind kind, QObject* parent)
    : QAbstractTableModel(parent), columns_(columnsFor(kind)) {}

void ReportRowModel::setRows(std::vector<analysis::ReportRow> rows, const std::map<std::string, int>& ranks) {
  beginResetModel();
  rows_ = std::move(rows);
  ranks_.clear();
  cells_.clear();
  for (const analysis::ReportRow& r : rows_) {
    const auto ranked = ranks.find(r.driverCode);
    ranks_.push_back(ranked == ranks.end() ? 0 : ranked->second);
    const std::vector<std::string> all = analysis::rowCells({}, r);
    std::vector<QString> kept;
    for (std::size_t i : columns_) {
      if (i == kFoldersColumn) kept.push_back(text(analysis::foldersText(r)));
      else if (i == kRankHeading) kept.push_back(ranks_.back() ? QString::number(ranks_.back()) : QStringLiteral("-"));
      else kept.push_back(text(all[i]));
    }
    cells_.push_back(std::move(kept));
  }
  endResetModel();
}

int ReportRowModel::rowCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : static_cast<int>(rows_.size());
}

int ReportRowModel::columnCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : static_cast<int>(columns_.size());
}

QVariant ReportRowModel::data(const QModelIndex& index, int role) const {
  if (!index.isValid()) return {};
  const QString& cell = cells_[static_cast<std::size_t>(index.row())][static_cast<std::size_t>(index.column())];
  switch (role) {
    case Qt::DisplayRole: return cell;
    case kSortRole:
      // The ranked first, in their order; the others below them.
      if (columns_[static_cast<std::size_t>(index.column())] == kRankHeading) {
        // The unranked in the order they were given, whatever the sort before.
        const int rank = ranks_[static_cast<std::size_t>(index.row())];
        return rank ? rank : std::numeric_limits<int>::max() / 2 + index.row();
      }
      if (columns_[static_cast<std::size_t>(index.column())] == kDurationHeading)
        return static_cast<double>(rows_[static_cast<std::size_t>(index.row())].seconds);
      return sortValue(cell);
    case Qt::TextAlignmentRole: {
      // Figures to the right; names, codes and the folder text to the left.
      const std::size_t heading = columns_[static_cast<std::size_t>(index.column())];
      const bool figure = (heading > kDateHeading && heading != kFoldersColumn && numeric(cell)) || heading == kRankHeading;
      return QVariant(figure ? Qt::AlignRight | Qt::AlignVCenter : Qt::AlignLeft | Qt::AlignVCenter);
    }
    default: return {};
  }
}

QVariant ReportRowModel::headerData(int section, Qt::Orientation orientation, int role) const {
  if (orientation == Qt::Horizontal && role == Qt::InitialSortOrderRole) {
    // A figure's first click puts the worst (the most) at the top.
    const std::size_t heading = columns_[static_cast<std::size_t>(section)];
    return heading > kDateHeading && heading != kFoldersColumn && heading != kRankHeading ? Qt::DescendingOrder
                                                                                        : Qt::AscendingOrder;
  }
  if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
    return QAbstractTableModel::headerData(section, orientation, role);
  const std::size_t heading = columns_[static_cast<std::size_t>(section)];
  if (heading == kFoldersColumn) return ui(texts::report::kResultFolder);
  if (heading == kRankHeading) return ui(texts::report::kRank);
  return text(analysis::rowHeadings()[heading]);
}

// ---------------------------------------------------------------- trips

TripListModel::TripListModel(QObject* parent) : QAbstractTableModel(parent) {}

void TripListModel::setTrips(const std::deque<analysis::TripAnalysis>* trips) {
  beginResetModel();
  trips_ = trips;
  endResetModel();
}

int TripListModel::rowCount(const QModelIndex& parent) const {
  return parent.isValid() || !trips_ ? 0 : static_cast<int>(trips_->size());
}

int TripListModel::columnCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : ColumnCount; }

QVariant TripListModel::data(const QModelIndex& index, int role) const {
  if (!index.isValid() || !trips_) return {};
  const analysis::TripAnalysis& t = (*trips_)[static_cast<std::size_t>(index.row())];
  const auto column = static_cast<Column>(index.column());
  if (role == Qt::DisplayRole) {
    switch (column) {
      case Start: return text(analysis::dateTimeText(t.start));
      case Plate: return text(t.plate);
      case DriverCode: return text(t.driverCode);
      case DriverName: return text(t.driverName);
      case Duration: return text(analysis::hoursMinutesSeconds(t.seconds));
      case Distance: return text(analysis::fixed(t.distanceKm, 1));
      case MaxSpeed: return t.maxSpeed;
      case Events: return static_cast<qlonglong>(t.events.size());
      case ResultFolder: return text(t.resultFolder);
      case KsFile: return text(t.ksFileName);
      case ColumnCount: break;
    }
    return {};
  }
  if (role == kSortRole) {
    switch (column) {
      case Start: return static_cast<qlonglong>(t.start.centis);
      case Duration: return static_cast<qlonglong>(t.seconds);
      case Distance: return t.distanceKm;
      case MaxSpeed: return t.maxSpeed;
      case Events: return static_cast<qlonglong>(t.events.size());
      default: return data(index, Qt::DisplayRole);
    }
  }
  if (role == Qt::TextAlignmentRole)
    return column >= Duration && column <= Events ? QVariant(Qt::AlignRight | Qt::AlignVCenter)
                                                  : QVariant(Qt::AlignLeft | Qt::AlignVCenter);
  return {};
}

QVariant TripListModel::headerData(int section, Qt::Orientation orientation, int role) const {
  if (orientation == Qt::Horizontal && role == Qt::InitialSortOrderRole)  // figures: the most first
    return section >= Duration && section <= Events ? Qt::DescendingOrder : Qt::AscendingOrder;
  if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
    return QAbstractTableModel::headerData(section, orientation, role);
  switch (static_cast<Column>(section)) {
    case Start: return ui(texts::report::kStart);
    case Plate: return ui(texts::report::kPlate);
    case DriverCode: return ui(texts::report::kDriverCode);
    case DriverName: return ui(texts::report::kDriver);
    case Duration: return ui(texts::report::kDrivingTime);
    case Distance: return ui(texts::report::kDistance);
    case MaxSpeed: return ui(texts::report::kMaxSpeed);
    case Events: return ui(texts::report::kEventCount);
    case ResultFolder: return ui(texts::report::kResultFolder);
    case KsFile: return ui(texts::report::kKsFile);
    case ColumnCount: break;
  }
  return {};
}

}  // namespace vorn::report
