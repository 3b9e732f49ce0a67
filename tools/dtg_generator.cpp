/*
 * Builds recordings as byte vectors in memory from seeded random numbers. makeVehicle draws a
 * vehicle, and for each trip tripHeader, drive and tripTrailer make the header, the samples and
 * the totals, in file order. The Vehicle carries position and odometer pulses from one trip to the
 * next, so the header must be made before the trip is driven and the trailer after its pulses are
 * added. Results depend on the order of draws from Rng, so a draw added in the middle changes what
 * follows it. generateCorpus runs this with varied options and saves the results through
 * writeFile.
 */
#include "tools/dtg_generator.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <numbers>
#include <string>
#include <string_view>
#include <system_error>

#include "base/cp949.h"
#include "base/date_time.h"
#include "base/error.h"
#include "dtg/byte_reader.h"
#include "dtg/records.h"
#include "tools/dtg_writer.h"
#include "tools/random.h"

namespace vorn::gen {
namespace {

using Bytes = std::vector<std::uint8_t>;

// Digits are kept as text, so leading zeros survive; an `n` of 0 gives an empty string and takes
// no draw.
std::string digits(Rng& rng, int n) {
  std::string s;
  for (int i = 0; i < n; ++i) s.push_back(static_cast<char>('0' + rng.between(0, 9)));
  return s;
}

// One recorder in one vehicle: what stays the same from trip to trip.
struct Vehicle {
  std::array<std::uint8_t, 9> carRegNo{};  // type index, region, digit, digit, usage, four digits
  std::string vin, companyRegNo, driverCode, driverName, companyName, serialNo;
  std::array<std::uint8_t, 6> fwVer{};
  // Pulses per kilometre as the recorder stores it; 0 is a legal value here, and the distance sums
  // then use 5096.
  std::uint16_t kFactor = 5000;
  std::uint16_t rpmFactor = 100;
  std::int32_t odoOffset = 0;
  // Grows by each trip's rounded pulses; the records store its low 32 bits.
  std::uint64_t odoPulses = 0;
  double latitude = 37.5, longitude = 127.0;  // degrees
};

// Identity, calibration and starting position all come from `rng` in a fixed sequence. Adding or
// moving a draw here gives existing seeds another vehicle and, in generateDtgFile, other trips
// too.
Vehicle makeVehicle(Rng& rng) {
  Vehicle v;
  v.carRegNo[0] = static_cast<std::uint8_t>(rng.between(0, 11));
  v.carRegNo[1] = static_cast<std::uint8_t>(rng.between(1, 17));
  v.carRegNo[2] = static_cast<std::uint8_t>(rng.between(0, 9));
  v.carRegNo[3] = static_cast<std::uint8_t>(rng.between(0, 9));
  v.carRegNo[4] = static_cast<std::uint8_t>(rng.between(0, 36));
  for (int i = 5; i < 9; ++i) v.carRegNo[static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(rng.between(0, 9));

  static constexpr std::string_view kMakers[] = {"KMH", "KNA", "KMF", "KPT", "KL1", "KNC"};
  // The 33 characters leave out I, O and Q, which a VIN may not contain. The draw below ends at
  // index 32, so both must change together.
  static constexpr std::string_view kVinChars = "ABCDEFGHJKLMNPRSTUVWXYZ0123456789";
  v.vin = std::string(kMakers[static_cast<std::size_t>(rng.between(0, 5))]);
  while (v.vin.size() < 11) v.vin.push_back(kVinChars[static_cast<std::size_t>(rng.between(0, 32))]);
  // Three maker characters, eight drawn ones and these six digits make the 17 characters of a VIN.
  v.vin += digits(rng, 6);

  v.companyRegNo = digits(rng, 10);
  v.driverCode = digits(rng, 18);
  static constexpr std::string_view kDrivers[] = {"김민수", "이영호", "박지훈", "최성민", "정대현", "강동원", "윤서준", "장현우"};
  static constexpr std::string_view kCompanies[] = {"한빛운수", "대성물류", "서해통운", "동부화물", "새한교통"};
  // Converted here, so putText later pads and cuts CP949 bytes rather than UTF-8 ones.
  v.driverName = cp949::fromUtf8(kDrivers[static_cast<std::size_t>(rng.between(0, 7))]);
  v.companyName = cp949::fromUtf8(kCompanies[static_cast<std::size_t>(rng.between(0, 4))]);
  v.serialNo = digits(rng, 14);
  for (auto& d : v.fwVer) d = static_cast<std::uint8_t>(rng.between(0, 9));

  // Most recorders are calibrated; one in ten leaves K_Factor at 0 (5096).
  v.kFactor = rng.chance(0.1) ? 0 : static_cast<std::uint16_t>(rng.between(4000, 6400));
  v.rpmFactor = static_cast<std::uint16_t>(rng.between(30, 120));
  v.odoOffset = rng.chance(0.7) ? 0 : rng.between(1, 900);
  const double pulsesPerKm = v.kFactor ? v.kFactor : 5096;
  // Kilometres times pulses per kilometre: 100,000 km at 5000 gives 500,000,000. The largest
  // start, 400,000 km at 6400, is 2,560,000,000, which is too much for a signed 32-bit number but
  // fits the unsigned field.
  v.odoPulses = static_cast<std::uint64_t>(rng.between(2000, 400000) * pulsesPerKm);
  // Somewhere in South Korea's mainland.
  v.latitude = rng.range(35.0, 37.8);
  v.longitude = rng.range(126.6, 129.2);
  return v;
}

// Holds the counters as they stand before the trip, so call it before drive's pulses are added to
// `v.odoPulses`.
dtgw::HeaderRecord tripHeader(const Vehicle& v, DateTime start, std::uint32_t dayTripPulses, std::uint32_t drvTime) {
  dtgw::HeaderRecord h = dtgw::blankHeader();
  dtgw::putTime(h, hdr::Time, dtgw::recordTime(start));
  dtgw::putText(h, hdr::Drv_Name, hdr::Drv_Name_Size, v.driverName, ' ');
  dtgw::putText(h, hdr::Drv_Code, hdr::Drv_Code_Size, v.driverCode, '0');
  std::copy(v.carRegNo.begin(), v.carRegNo.end(), h.begin() + hdr::Car_Reg_No);
  dtgw::putText(h, hdr::Car_VIN, hdr::Car_VIN_Size, v.vin, '0');
  dtgw::putText(h, hdr::Company_Name, hdr::Company_Name_Size, v.companyName, ' ');
  dtgw::putText(h, hdr::Company_Reg_No, hdr::Company_Reg_No_Size, v.companyRegNo, '0');
  dtgw::putText(h, hdr::Form_Approval_No, hdr::Form_Approval_No_Size, "11-0042", ' ');
  dtgw::putText(h, hdr::Serial_No, hdr::Serial_No_Size, v.serialNo, ' ');
  dtgw::putText(h, hdr::Model_No, hdr::Model_No_Size, "VDR-720", ' ');
  le::put_u16(h, hdr::K_Factor, v.kFactor);
  le::put_u16(h, hdr::RPM_Factor, v.rpmFactor);
  h[hdr::FW_Type] = 1;
  std::copy(v.fwVer.begin(), v.fwVer.end(), h.begin() + hdr::FW_Ver);
  le::put_u32(h, hdr::FW_Date, 20130415);
  h[hdr::Set_Direction] = 1;
  h[hdr::Can_Enable] = 0;
  // Repeats the plate's first byte, so a caller that wants another type must change `carRegNo[0]`
  // before making the header.
  h[hdr::Car_Idx] = v.carRegNo[0];
  h[hdr::Car_SetFactor] = 1;
  h[hdr::Brake_Type] = 1;
  h[hdr::DTG_Type] = 2;
  le::put_u32(h, hdr::ODO_Pulse_Cnt, static_cast<std::uint32_t>(v.odoPulses));
  le::put_u32(h, hdr::DTrip_Pulse_Cnt, dayTripPulses);
  le::put_u32(h, hdr::Drv_Time, drvTime);
  le::put_i32(h, hdr::ODO_Offeset, v.odoOffset);
  le::put_u16(h, hdr::Dist_Percent, 1000);
  return h;
}

// Sums over a trip's samples. Each second counts as either moving or idle, so those two add up to
// `seconds`. Pulses stay fractional until the trip ends: 50 km/h at 5000 pulses per km is 69.44 a
// second, and rounding each second would lose about 1600 pulses an hour.
struct TripTotals {
  DateTime end;
  std::uint32_t seconds = 0, moving = 0, idle = 0, brakes = 0, highRpm = 0, fastAcc = 0, hardBrake = 0;
  double pulses = 0, fuel = 0;
};

// One trip of per-second samples, appended to `out`; returns what the
// trailer reports.
// Fillers draw from their own generator, so a file with fillers drives
// exactly like the one without.
TripTotals drive(Rng& rng, Vehicle& v, DateTime start, int seconds, Rng* fillers, Bytes& out) {
  TripTotals t;
  const double pulsesPerKm = v.kFactor ? v.kFactor : 5096;
  double speed = 0, target = 0, heading = rng.range(0, 360), turn = 0;
  int idleLeft = rng.between(5, 40);  // engine started, not yet moving
  int turnLeft = 0;
  dtgw::SampleRecord s{};
  for (int i = 0; i < seconds; ++i) {
    const int left = seconds - i;
    // Pick what the driver wants: cruise at some speed, stop for a while, or end the trip.
    if (left < 10 + static_cast<int>(speed / 2)) {
      // Leaves time to slow down: at 80 km/h this starts with 49 seconds left, since 10 + 40 = 50.
      // Falling speed can make the test false again, but the target then stays 0 unless a later
      // branch picks a new one.
      target = 0;
    } else if (idleLeft > 0) {
      // Counts the slowing down as well as the standing, so a 10 second stop may be mostly
      // braking.
      --idleLeft;
      target = 0;
    } else if (target == 0 && speed < 0.5) {
      // Reached when the wait is over and the vehicle has all but stopped; while it still rolls at
      // 0.5 km/h or more, the target of 0 normally holds.
      target = rng.range(25, 95);
    } else if (rng.chance(1.0 / 90)) {
      target = rng.range(20, 100);
    } else if (rng.chance(1.0 / 400)) {
      target = 0;  // traffic light or junction ahead
      idleLeft = rng.between(10, 90);
    }
    // Limits the wish to what a vehicle can do in one second. From 40 km/h towards 90 it is 2.2,
    // not 50.
    const double wanted = std::clamp(target - speed, -3.5, 2.2);
    // The random factor takes half to all of the wanted change, so speed closes in on its target
    // gradually. Noise is left out at 5 km/h and below, otherwise a standing vehicle would creep.
    const double dv = std::clamp(wanted * rng.range(0.5, 1.0) + (speed > 5 ? 0.4 * rng.noise() : 0), -4.0, 2.5);
    const double newSpeed = std::clamp(speed + dv, 0.0, 130.0);
    // Taken after the clamps, so the counters and G_X describe the change that really happened.
    const double accel = newSpeed - speed;  // km/h per second
    speed = newSpeed;

    // Heading wanders a little and now and then turns a corner.
    if (speed > 3) {
      if (turnLeft == 0 && rng.chance(1.0 / 120)) {
        turnLeft = rng.between(4, 10);
        // Spreads a right angle over the turn's seconds: six seconds give 15 degrees each, to
        // either side.
        turn = (rng.chance(0.5) ? 90.0 : -90.0) / turnLeft;
      }
      const double dh = (turnLeft > 0 ? turn : 0) + rng.noise();
      if (turnLeft > 0) --turnLeft;
      // Adding 360 first keeps the result from going negative, as fmod keeps the sign: heading 2
      // with a change of -5 becomes 357.
      heading = std::fmod(heading + dh + 360.0, 360.0);
      const double metres = speed / 3.6;
      const double rad = heading * std::numbers::pi / 180.0;
      // Heading runs clockwise from north, so the cosine is the northward part. 72 km/h is 20 m in
      // this second, and due north that adds about 0.00018 degrees. The change is made in the
      // vehicle itself, so the next trip starts where this one ends.
      v.latitude += metres * std::cos(rad) / 111320.0;
      // A degree of longitude shrinks with the cosine of the latitude: at 37.5 degrees it is about
      // 88,300 m instead of 111,320.
      v.longitude += metres * std::sin(rad) / (111320.0 * std::cos(v.latitude * std::numbers::pi / 180.0));
    }
    // Radians per second, as the sideways acceleration below is speed times turning rate.
    const double yaw = (turnLeft > 0 ? turn : 0) * std::numbers::pi / 180.0;

    const int kmh = static_cast<int>(std::lround(speed));
    // 60 km/h gives 1920, give or take 60. The lower limit keeps a moving second at 800 or more,
    // above the idle range.
    const int rpm = kmh == 0 ? rng.between(650, 780) : std::clamp(780 + kmh * 19 + rng.between(-60, 60), 800, 3800);
    // Losing more than 1.5 km/h in the second usually sets the brake bit, but not always, as a
    // vehicle also slows without the pedal; a rare bit appears without any slowing.
    const bool braking = accel < -1.5 ? rng.chance(0.8) : rng.chance(0.002);
    t.pulses += speed / 3600.0 * pulsesPerKm;
    t.fuel += 0.00002 + rpm * 0.0000004;
    // The comparisons add 0 or 1, so these totals count seconds, not separate events: a brake held
    // for four seconds adds 4.
    t.moving += kmh > 0;
    t.idle += kmh == 0;
    t.brakes += braking;
    t.highRpm += rpm > 3000;
    t.fastAcc += accel > 2.0;
    t.hardBrake += accel < -3.0;

    // The array is reused, so clearing it keeps the last second's values out of fields not put
    // below.
    s.fill(0);
    const DateTime now{start.centis + i * kCentisPerSecond};
    dtgw::putTime(s, smp::Time, dtgw::recordTime(now));
    s[smp::Speed] = static_cast<std::uint8_t>(kmh);
    le::put_u16(s, smp::RPM, static_cast<std::uint16_t>(rpm));
    // Millionths of a degree: 37.5 is stored as 37,500,000.
    le::put_u32(s, smp::Latitude, static_cast<std::uint32_t>(std::lround(v.latitude * 1e6)));
    le::put_u32(s, smp::Longitude, static_cast<std::uint32_t>(std::lround(v.longitude * 1e6)));
    le::put_u16(s, smp::Azimuth, static_cast<std::uint16_t>(static_cast<int>(heading) % 360));
    // Raw accelerations in steps of 0.108 m/s^2, with a little road noise.
    le::put_i16(s, smp::G_X, static_cast<std::int16_t>(std::lround(accel / 3.6 / 0.108 + rng.noise())));
    // 36 km/h is 10 m/s; turning at 15 degrees a second gives 2.62 m/s^2, or 24 steps before
    // noise.
    le::put_i16(s, smp::G_Y, static_cast<std::int16_t>(std::lround(speed / 3.6 * yaw / 0.108 + rng.noise())));
    le::put_u16(s, smp::Signal, braking ? 1 : 0);
    le::put_u16(s, smp::Status, 0);
    // A running total since the trip began, not this second's use.
    le::put_f32(s, smp::Fuel_Consump, static_cast<float>(t.fuel));
    dtgw::appendRecord(out, s);
    if (fillers && fillers->chance(1.0 / 1500)) dtgw::appendFiller(out);
  }
  t.seconds = static_cast<std::uint32_t>(seconds);
  // The time of the last sample, not the second after it: 60 seconds from 08:00:00 end at
  // 08:00:59. With no seconds it is the start.
  t.end = DateTime{start.centis + (seconds > 0 ? seconds - 1 : 0) * kCentisPerSecond};
  return t;
}

// Expects `v.odoPulses` and `dayTripPulses` to include this trip already. The trailer's odometer
// is then the header's plus `tripPulses`.
dtgw::TrailerRecord tripTrailer(const Vehicle& v, const TripTotals& t, std::uint32_t tripPulses,
                                std::uint32_t dayTripPulses) {
  dtgw::TrailerRecord r = dtgw::blankTrailer();
  dtgw::putTime(r, trl::Time, dtgw::recordTime(t.end));
  le::put_u32(r, trl::ODO_Pulse_Cnt, static_cast<std::uint32_t>(v.odoPulses));
  le::put_u32(r, trl::Trip_Pulse_Cnt, tripPulses);
  le::put_u32(r, trl::DTrip_Pulse_Cnt, dayTripPulses);
  le::put_u32(r, trl::LapTime, t.seconds);
  le::put_u32(r, trl::DLapTime, t.seconds);
  le::put_u32(r, trl::Drv_Time, t.moving);
  le::put_u32(r, trl::Drv_RPM_Time, t.seconds);
  le::put_u32(r, trl::Acc_Fast_Cnt, t.fastAcc);
  le::put_u32(r, trl::Acc_Slow_Cnt, t.hardBrake);
  le::put_u32(r, trl::Hi_RPM_Time, t.highRpm);
  le::put_u32(r, trl::Break_Cnt, t.brakes);
  le::put_u32(r, trl::Idle_Time, t.idle);
  le::put_f32(r, trl::Fuel_Consump, static_cast<float>(t.fuel));
  le::put_f32(r, trl::DFuel_Consump, static_cast<float>(t.fuel));
  le::put_f64(r, trl::TFuel_Consump, t.fuel);
  return r;
}

}  // namespace

std::vector<std::uint8_t> generateDtgFile(const GeneratorOptions& options) {
  Rng rng(options.seed);
  Rng damage(options.seed ^ 0x5A5A5A5A5A5A5A5Aull);  // the options' own draws leave the drives alone
  Vehicle v = makeVehicle(rng);
  Bytes out;
  // The last trip is finished even when it passes the target, hence the extra 1 MiB: five hours of
  // samples take 576,000 bytes.
  if (options.targetBytes) out.reserve(options.targetBytes + (std::uint64_t{1} << 20));

  if (options.junkBeforeFirstHeader) {
    // Whatever a recorder leaves before its first trip; never a 0xDD byte,
    // so the first header is where the records begin.
    const int n = damage.between(16, 300);
    for (int i = 0; i < n; ++i) {
      const auto b = static_cast<std::uint8_t>(damage.next());
      out.push_back(b == 0xDD ? 0x00 : b);
    }
  }

  // Day cursor: a morning somewhere in 2013..2024, trips through the day.
  DateTime day = makeDateTime(rng.between(2013, 2024), rng.between(1, 12), rng.between(1, 28), 0, 0, 0, 0);
  std::int64_t clock = (6 * 3600 + rng.between(0, 7200)) * kCentisPerSecond;  // time of day
  std::uint32_t dayTripPulses = 0, drvTime = 0;
  // A non-zero targetBytes makes `trips` irrelevant. `out` is captured by reference, so the answer
  // changes as records are added, and junk and fillers count towards the target.
  const auto moreTrips = [&](int made) {
    return options.targetBytes ? out.size() < options.targetBytes : made < options.trips;
  };
  // Limits given in the wrong order are swapped, so 90 and 12 work like 12 and 90, and zero or
  // negative minutes become 1. `between` needs its lower bound first, as it divides by the size of
  // the range.
  const int normalMin = std::clamp(std::min(options.normalMinutesMin, options.normalMinutesMax), 1, 18 * 60);
  const int normalMax = std::clamp(std::max(options.normalMinutesMin, options.normalMinutesMax), 1, 18 * 60);
  for (int made = 0; moreTrips(made); ++made) {
    const bool isShort = rng.chance(options.shortTripShare);
    // The long share applies to what the short share leaves: with the defaults 15% are short, 8.5%
    // long and 76.5% normal.
    const int seconds = isShort ? rng.between(40, 540)
                        : rng.chance(options.longTripShare)
                            ? rng.between(2 * 3600, 5 * 3600)
                            : rng.between(normalMin * 60, normalMax * 60);
    // A trip stays within its day: start the next morning when it would not.
    if (clock + (seconds + 120) * kCentisPerSecond >= kCentisPerDay) {
      day.centis += rng.between(1, 2) * kCentisPerDay;
      clock = (6 * 3600 + rng.between(0, 7200)) * kCentisPerSecond;
      dayTripPulses = 0;
    }
    const DateTime start{day.centis + clock};

    dtgw::appendRecord(out, tripHeader(v, start, dayTripPulses, drvTime));
    const TripTotals t = drive(rng, v, start, seconds, options.fillerRecords ? &damage : nullptr, out);
    // Rounded once and then used for the odometer, the day's count and the trailer, so the three
    // agree exactly.
    const auto tripPulses = static_cast<std::uint32_t>(std::lround(t.pulses));
    v.odoPulses += tripPulses;
    dayTripPulses += tripPulses;
    drvTime += t.moving;
    const bool last = !moreTrips(made + 1);
    if (!(last && options.missingTrailer)) {
      dtgw::appendRecord(out, tripTrailer(v, t, tripPulses, dayTripPulses));
    }
    // The pause of 5 to 150 minutes keeps trips on one day from overlapping.
    clock += (seconds + rng.between(5 * 60, 150 * 60)) * kCentisPerSecond;
  }
  if (options.endOfDataWord) dtgw::appendEndOfData(out);
  return out;
}

// Does what drive does, but takes speed, azimuth and brake from the caller and adds no noise.
// `seed` shapes just the vehicle, and the type index is replaced after all its draws, so changing
// `typeIndex` leaves the other details alone.
std::vector<std::uint8_t> dtgFileOfSeconds(std::uint64_t seed, std::uint8_t typeIndex,
                                           const std::vector<RecordedSecond>& seconds) {
  Rng rng(seed);
  Vehicle v = makeVehicle(rng);
  v.carRegNo[0] = typeIndex;
  const DateTime start = makeDateTime(2024, 5, 14, 8, 0, 0, 0);
  Bytes out;
  out.reserve((seconds.size() + 2) * kSampleSize);
  dtgw::appendRecord(out, tripHeader(v, start, 0, 0));
  TripTotals t;
  const double pulsesPerKm = v.kFactor ? v.kFactor : 5096;
  dtgw::SampleRecord s{};
  for (std::size_t i = 0; i < seconds.size(); ++i) {
    const RecordedSecond& r = seconds[i];
    const double rad = r.azimuth * std::numbers::pi / 180.0;
    const double metres = r.speed / 3.6;
    v.latitude += metres * std::cos(rad) / 111320.0;
    v.longitude += metres * std::sin(rad) / (111320.0 * std::cos(v.latitude * std::numbers::pi / 180.0));
    // A fixed function of speed: 700 standing, 2680 at 100 km/h, and 3800 from 159 km/h up.
    const int rpm = r.speed == 0 ? 700 : std::clamp(780 + r.speed * 19, 800, 3800);
    t.pulses += r.speed / 3600.0 * pulsesPerKm;
    t.fuel += 0.00002 + rpm * 0.0000004;
    t.moving += r.speed > 0;
    t.idle += r.speed == 0;
    t.brakes += r.brake;
    s.fill(0);
    dtgw::putTime(s, smp::Time, dtgw::recordTime(DateTime{start.centis + static_cast<std::int64_t>(i) * kCentisPerSecond}));
    s[smp::Speed] = r.speed;
    le::put_u16(s, smp::RPM, static_cast<std::uint16_t>(rpm));
    le::put_u32(s, smp::Latitude, static_cast<std::uint32_t>(std::lround(v.latitude * 1e6)));
    le::put_u32(s, smp::Longitude, static_cast<std::uint32_t>(std::lround(v.longitude * 1e6)));
    // Stored as given, without bringing it into 0 to 359.
    le::put_u16(s, smp::Azimuth, r.azimuth);
    le::put_u16(s, smp::Signal, r.brake ? 1 : 0);
    le::put_f32(s, smp::Fuel_Consump, static_cast<float>(t.fuel));
    dtgw::appendRecord(out, s);
  }
  t.seconds = static_cast<std::uint32_t>(seconds.size());
  // The empty case is handled apart, or the end would fall one second before the start.
  t.end = DateTime{start.centis + (seconds.empty() ? 0 : static_cast<std::int64_t>(seconds.size()) - 1) * kCentisPerSecond};
  const auto tripPulses = static_cast<std::uint32_t>(std::lround(t.pulses));
  v.odoPulses += tripPulses;
  // With a single trip, the day's pulses are the trip's pulses.
  dtgw::appendRecord(out, tripTrailer(v, t, tripPulses, tripPulses));
  return out;
}

void writeFile(const std::filesystem::path& file, const std::vector<std::uint8_t>& bytes) {
  // Binary mode matters on Windows, where text mode would turn each 0x0A byte into two.
  std::ofstream out(file, std::ios::binary | std::ios::trunc);
  // A failed open skips the write and leaves the stream in its failed state, so one test below
  // covers both.
  if (out) out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  if (!out)
    throw IoError(IoError::Kind::WriteOutput, file, "cannot write",
                  std::error_code(errno ? errno : EIO, std::generic_category()));
}

// Adds files until their real sizes reach `totalBytes`; a total of 0 creates the folder and no
// files. Each file gets its own seed from `rng`, so one seed fixes the whole series.
std::vector<std::filesystem::path> generateCorpus(const std::filesystem::path& folder, std::uint64_t totalBytes,
                                                  std::uint64_t seed) {
  std::filesystem::create_directories(folder);
  Rng rng(seed);
  std::vector<std::filesystem::path> files;
  std::uint64_t written = 0;
  for (int index = 1; written < totalBytes; ++index) {
    // One large file (a recorder read out after months), then mixed sizes
    // from a day to a few weeks of driving.
    const std::uint64_t left = totalBytes - written;
    // The first file takes a quarter of the total, at most 128 MiB: 10 MiB of a 40 MiB corpus.
    // Later sizes are drawn evenly on a logarithmic scale, so half fall below about 2.9 million
    // bytes before the limits below.
    std::uint64_t size = index == 1 ? std::min<std::uint64_t>(totalBytes / 4, std::uint64_t{128} << 20)
                                    : static_cast<std::uint64_t>(std::exp(rng.range(std::log(256e3), std::log(32e6))));
    // The lower limit is applied last and wins over what is left: with 10,000 bytes to go, the
    // last file still aims for 65,536.
    size = std::max<std::uint64_t>(std::min(size, left), 64 << 10);

    GeneratorOptions o;
    o.seed = rng.next();
    o.targetBytes = size;
    o.junkBeforeFirstHeader = rng.chance(0.1);
    o.fillerRecords = rng.chance(0.1);
    o.endOfDataWord = rng.chance(0.1);
    const std::vector<std::uint8_t> bytes = generateDtgFile(o);

    char name[32];
    std::snprintf(name, sizeof name, "dtg-%04d.dtg", index);
    files.push_back(folder / name);
    writeFile(files.back(), bytes);
    // Counts the bytes made rather than `size`, since a file runs on to the end of its last trip.
    written += bytes.size();
  }
  return files;
}

}  // namespace vorn::gen
