/*
 * Holds the Korean wording of the driving report as compile-time constants, so that a label or
 * sentence can change here without touching the code that shows it. Plain labels are shown as they
 * stand. Templates carry numbered markers, and whoever fills one in must supply the values in the
 * meaning and order its sentence gives them. A few strings are fragments that start with their own
 * separator and only read properly when appended to another text.
 */
#pragma once
// The labels of the report window, its charts and its PDF: headings,
// buttons, chart titles and the sentences they say (with %1... for the
// figures filled in), in UTF-8, beside the other texts a user reads.

namespace vorn::texts::report {

inline constexpr const char* kNothingRecorded = "기록된 위치나 속도가 없습니다";
inline constexpr const char* kResultFolder = "결과 폴더";
inline constexpr const char* kStart = "시작";
inline constexpr const char* kPlate = "차량번호";
inline constexpr const char* kDriverCode = "운전자 코드";
inline constexpr const char* kDriver = "운전자";
inline constexpr const char* kDrivingTime = "운행 시간";
inline constexpr const char* kDistance = "거리(km)";
inline constexpr const char* kMaxSpeed = "최고 속도(km/h)";
inline constexpr const char* kEventCount = "행동 수";
inline constexpr const char* kKsFile = "KS 파일";
// Repeats the words of kReportTitle before the page number, so a change to the title has to be
// made here too.
inline constexpr const char* kPdfFooter = "운행 분석 보고서 · %1쪽";
inline constexpr const char* kLegend = "범례";
inline constexpr const char* kPdfTripHeading = "운행 %1/%2  %3";
// Takes ten values: vehicle, two for the driver, start, end, driving time, distance, top speed,
// event count and a last one without a label. The marker %10 needs a filler that reads two digits;
// a plain search for %1 would also hit its first two characters.
inline constexpr const char* kPdfTripLine = "차량 %1 · 운전자 %2 %3 · %4 ~ %5 · 운행 시간 %6 · 거리 %7 km · 최고 속도 %8 km/h · 행동 %9건 · %10";
inline constexpr const char* kNumber = "번호";
inline constexpr const char* kTime = "시각";
inline constexpr const char* kBehaviour = "행동";
inline constexpr const char* kHeadingChange = "방향 변화";
inline constexpr const char* kSpeedKmh = "속도(km/h)";
inline constexpr const char* kDurationSeconds = "지속(초)";
inline constexpr const char* kPosition = "위치(위도, 경도)";
inline constexpr const char* kBrake = "제동";
inline constexpr const char* kNoEvents = "행동 없음";
// Closes a shortened event list: with 12 events left out it reads "외 12건" and sends the reader to
// the CSV for the full list.
inline constexpr const char* kMoreEvents = "외 %1건 (CSV로 저장하면 모두 나옵니다)";
inline constexpr const char* kYes = "예";
inline constexpr const char* kReportTitle = "운행 분석 보고서";
inline constexpr const char* kCannotWritePdf = "%1: PDF를 쓸 수 없습니다";
inline constexpr const char* kWholeBatch = "전체";
inline constexpr const char* kPerDriver = "운전자별";
// %1 is the least distance in km that earns a rank, so it must be the same limit the ranking
// applies. Drivers below it still appear, unranked, under the others.
inline constexpr const char* kPerDriverRanked = "운전자별 (순위: %1 km 이상 운행한 운전자의 100km당 위험운전 순, 그보다 적게 운행한 운전자는 순위 없이 아래에)";
inline constexpr const char* kRank = "순위";
inline constexpr const char* kPerVehicle = "차량별";
inline constexpr const char* kTripList = "운행 목록";
// The last value is a rate per 100 km, not a count: 5 events over 250 km give 2.
inline constexpr const char* kSummary = "전체: KS 파일 %1개 · 운전자 %2명 · 운행 시간 %3 · 거리 %4 km · 행동 %5건 · 100km당 %6";
inline constexpr const char* kAllTrips = "모든 운행 보기";
inline constexpr const char* kZoomHint = "휠: 확대·축소, 끌기: 이동";
inline constexpr const char* kZoomReset = "전체 시간 보기";
inline constexpr const char* kSpeedLimitNote = "%1 (범례는 PDF, CSV와 Excel에 있습니다.)";
// %v and %m are the current value and the maximum in the format of a Qt progress bar. They are not
// numbered markers, so filling by number leaves them alone.
inline constexpr const char* kPdfSaving = "PDF 저장 중 %v/%m";
inline constexpr const char* kCancel = "취소";
inline constexpr const char* kPdfWholeReport = "전체 보고서";
inline constexpr const char* kPdfDriversTrips = "선택한 운전자의 운행";
inline constexpr const char* kPdfSelectedTrips = "선택한 운행";
inline constexpr const char* kSavePdf = "PDF로 저장";
inline constexpr const char* kSaveCsv = "CSV·Excel로 저장";
inline constexpr const char* kSavePeriodCsv = "CSV로 저장";
// The save dialog's file types: as Korean Windows names them.
inline constexpr const char* kCsvFileType = "CSV (쉼표로 분리) (*.csv)";
// The pattern in the closing parentheses belongs to the file type, so it must stay when the
// wording changes.
inline constexpr const char* kXlsxFileType = "Excel 통합 문서 (*.xlsx)";
inline constexpr const char* kPdfFileType = "PDF (*.pdf)";
inline constexpr const char* kNoTripAnalysed = "분석된 운행이 없습니다";
inline constexpr const char* kTripTitle = "%1 · 차량 %2 · 운전자 %3 %4 · 행동 %5건";
inline constexpr const char* kSpeed = "속도";
inline constexpr const char* kTrack = "주행 경로";
inline constexpr const char* kLatitude = "위도";
inline constexpr const char* kLongitude = "경도";
inline constexpr const char* kTrackLine = "경로";
inline constexpr const char* kReadingSeconds = "운행 기록을 읽는 중입니다…";
// This text and the next two give separate reasons for a missing graph: the file is gone, cannot
// be opened, or changed after the conversion. The path goes on a line of its own.
inline constexpr const char* kDtgFileGone = "DTG 파일이 없어 그래프를 그릴 수 없습니다:\n%1";
inline constexpr const char* kDtgFileUnreadable = "DTG 파일을 열 수 없어 그래프를 그릴 수 없습니다:\n%1";
inline constexpr const char* kDtgFileChanged = "DTG 파일이 변환 후에 바뀌어 그래프를 그릴 수 없습니다:\n%1";
inline constexpr const char* kSize = "크기";
inline constexpr const char* kSeconds = "%1초";
inline constexpr const char* kSpeedHover = "%1\n속도 %2 km/h\nRPM %3";
// Starts with a line break because it is added below the lines of kSpeedHover.
inline constexpr const char* kBrakeHoverLine = "\n제동";
inline constexpr const char* kInView = "보는 구간";
inline constexpr const char* kTripStart = "출발";
inline constexpr const char* kTripEnd = "도착";
inline constexpr const char* kTrackHover = "%1\n위도 %2°\n경도 %3°\n속도 %4 km/h";

// --- The fleet's periods from the KS output folder's ledger ---
inline constexpr const char* kPeriod = "기간";
inline constexpr const char* kLastBatch = "마지막 변환 작업";
inline constexpr const char* kThisMonth = "이번 달";
inline constexpr const char* kLastMonth = "지난 달";
inline constexpr const char* kDateRange = "기간 지정";
inline constexpr const char* kDateRangeTo = "~";
inline constexpr const char* kReadingLedger = "운행 이력을 읽는 중입니다…";
inline constexpr const char* kPeriodSummary = "%1 · %2 · KS 파일 %3개 · 운행 시간 %4 · 거리 %5 km · 위험운전 %6건 · 100km당 %7";
// Starts with the separator used inside kPeriodSummary, so it can follow such a line directly;
// alone it would begin with a stray dot.
inline constexpr const char* kNotAnalysedNote = " · 분석 없는 KS 파일 %1개 (폴더에서 옮겨짐)";
inline constexpr const char* kDriversPage = "운전자";
inline constexpr const char* kVehiclesPage = "차량";
inline constexpr const char* kMissingPage = "기록 누락";
inline constexpr const char* kFaultsPage = "단말기 이상";
inline constexpr const char* kDriverFigures = "운전자별 운행";
inline constexpr const char* kVehicleFigures = "차량별 운행";
inline constexpr const char* kRowsCount = "%1 (%2건)";
inline constexpr const char* kRankedDriverEvents = "%1 %2위 운전자 %3의 행동";
// %1 is the lowest rank whose events are offered. kEventsOnlyForTop states the same limit, so both
// must be given the same number.
inline constexpr const char* kChooseRankedDriver = "순위에서 운전자를 고르면 그 달의 행동이 나옵니다 (각 달 %1위까지).";
inline constexpr const char* kEventsOnlyForTop = "행동 목록은 각 달 %1위까지만 읽습니다.";
inline constexpr const char* kSaveMonthlyPdf = "월간 PDF로 저장";
inline constexpr const char* kMonthlyReportTitle = "안전 관리 월간 보고서";
inline constexpr const char* kMonthlyPdfFooter = "안전 관리 월간 보고서 · %1쪽";
// %2 is a distance for each month, unlike the limit in kPerDriverRanked, which names no month.
inline constexpr const char* kMonthlyPdfPeriod = "기간 %1 · 운전자 순위는 월 %2 km 이상 운행한 운전자의 100km당 위험운전 순";
inline constexpr const char* kPdfDriverEventsHeading = "%1 %2위 · 운전자 %3 · 거리 %4 km · 위험운전 %5건 · 100km당 %6";
inline constexpr const char* kNone = "없음";

}  // namespace vorn::texts::report
