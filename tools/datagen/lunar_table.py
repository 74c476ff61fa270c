#!/usr/bin/env python3
"""Computes the month table of the Chinese lunar calendar (wNongliData in
engine/auxdict/t_lunarDate.cpp) from the positions of sun and moon.

The rules are those of the calendar as China publishes it:
  - a day starts at midnight of Beijing time (UTC+8; before 1929 the local
    mean time of Beijing, 116 deg 25' E);
  - a month starts on the day of a new moon (the apparent geocentric
    ecliptic longitudes of sun and moon equal);
  - the 11th month holds the winter solstice (sun at 270 deg);
  - a sui, from the 11th month to the next 11th month, with 13 months has a
    leap month: its first month without a major solar term (the sun's
    apparent longitude a multiple of 30 deg) is the leap month and takes the
    number of the month before it.

New moons and solar terms are found to a tenth of a second on PyEphem's
terrestrial time; UT follows from TT - UT, measured up to 2019 and modelled
after it (see delta_t). Far ahead that guess decides the few events within a
minute or so of a midnight; --check lists each event within 10 minutes of
one with the change of TT - UT that would move it to another day.

Each lunar year (from its first month to the month before the next first
month) gives one entry: bits 12..0 (13 months) or 11..0 (12 months) hold the
month lengths, the first month in the highest bit, a set bit for 30 days;
bits 16 and up the number of the month the leap month follows (0 for none).

Usage:
  lunar_table.py [--first 1921] [--last 2099]
      prints the entries as C++ rows, 13 to a line;
  lunar_table.py --check SOURCE.cpp [--from 1929]
      compares every entry of the table in SOURCE.cpp from that year on with
      the computed one, reports the years before it (local mean time and
      UTC+8) and the new moons and solar terms within 10 minutes of a
      midnight; exits 1 on a difference (the ctest
      LunarTable.MatchesTheComputedCalendar).
  lunar_table.py --years 2021 2050
      lists each year's New Year's Day and leap month.

Needs PyEphem (Debian package python3-ephem); without it the program exits
with 77 (a skipped test for ctest).
"""
import argparse
import datetime
import math
import re
import sys

try:
    import ephem
except ImportError:
    print("lunar_table.py: PyEphem (python3-ephem) is not installed", file=sys.stderr)
    sys.exit(77)

# Days start at UTC+8 from 1929 on; before, at Beijing's local mean time.
ZONE_FROM_YEAR = 1929
BEIJING_HOURS = 8.0
BEIJING_MEAN_HOURS = (116 + 25 / 60) / 15

SYNODIC_MONTH = 29.530588861
TROPICAL_YEAR = 365.242189
# ephem dates count days from 1899-12-31 12:00 UT.
EPHEM_EPOCH = datetime.date(1899, 12, 31)
# TT - UT from 2019 on: its value then, and the year (see delta_t).
DELTA_T_FROM = 2019.0
DELTA_T_AT = 69.35
# How close to a midnight an event is reported as risky.
RISKY_MINUTES = 10

_sun = ephem.Sun()
_moon = ephem.Moon()


def _apparent_longitude(body, t):
    """Apparent geocentric ecliptic longitude of date, in degrees."""
    body.compute(t)
    ecl = ephem.Ecliptic(ephem.Equatorial(body.g_ra, body.g_dec, epoch=t), epoch=t)
    return math.degrees(ecl.lon)


def _wrap(angle):
    """An angle in degrees brought to (-180, 180]."""
    angle = math.fmod(angle, 360.0)
    if angle <= -180.0:
        angle += 360.0
    elif angle > 180.0:
        angle -= 360.0
    return angle


def _root(f, t, rate):
    """A zero of f (degrees) near t (days): secant steps seeded by the mean
    rate in degrees a day, to below a tenth of a second."""
    f0 = f(t)
    t1 = t - f0 / rate
    for _ in range(30):
        f1 = f(t1)
        if abs(f1 - f0) < 1e-12:
            break
        t, t1, f0 = t1, t1 - f1 * (t1 - t) / (f1 - f0), f1
        if abs(t1 - t) < 1e-6:
            break
    return t1


def delta_t(t):
    """TT - UT in seconds. PyEphem's own values are the measured ones up to
    2019; after that it extrapolates a rise (73.8 s in 2026, 122 s in 2057)
    that did not happen: the Earth's rotation has kept TT - UT near 69 s.
    From 2019 on the value is held there and grows with the long-term tidal
    braking only (32 s per century squared)."""
    year = 2000.0 + (t - ephem.Date("2000/1/1")) / 365.2425
    if year < DELTA_T_FROM:
        return ephem.delta_t(t)
    return DELTA_T_AT + 32.0 * ((year - DELTA_T_FROM) / 100.0) ** 2


def _ut(t):
    """The UT of an event PyEphem found at t on its own TT - UT."""
    return t + (ephem.delta_t(t) - delta_t(t)) / 86400.0


def new_moon_near(t):
    return _ut(_root(lambda x: _wrap(_apparent_longitude(_moon, x) - _apparent_longitude(_sun, x)), t,
                     360.0 / SYNODIC_MONTH))


def solar_term_near(longitude, t):
    return _ut(_root(lambda x: _wrap(_apparent_longitude(_sun, x) - longitude), t, 360.0 / TROPICAL_YEAR))


def zone_hours(t):
    """Hours ahead of UT of the civil day that holds the instant t."""
    return BEIJING_HOURS if ephem.Date(t).datetime().year >= ZONE_FROM_YEAR else BEIJING_MEAN_HOURS


def day_of(t, hours):
    """The day number (days since 1899-12-31) of instant t in a zone hours
    ahead of UT, and the minutes from the nearest midnight."""
    local = t + 0.5 + hours / 24.0
    day = math.floor(local)
    minutes = (local - day) * 1440.0
    return day, min(minutes, 1440.0 - minutes)


def date_of(day):
    return EPHEM_EPOCH + datetime.timedelta(days=day)


class Calendar:
    """New moons and major solar terms from the winter solstice before
    first_year to the one after last_year + 1, and the months they make."""

    def __init__(self, first_year, last_year, zone=None):
        self.zone = zone
        self.risky = []
        begin = ephem.Date(f"{first_year - 1}/11/1")
        end = ephem.Date(f"{last_year + 2}/2/1")
        # Major terms: every 30 degrees from the solstice before the range.
        self.solstices = []
        self.term_days = []
        t = solar_term_near(270.0, ephem.Date(f"{first_year - 1}/12/21"))
        longitude = 270.0
        while t < end + 40:
            day = self._day(t, "term %d" % (round(longitude) % 360))
            self.term_days.append(day)
            if round(longitude) % 360 == 270:
                self.solstices.append(day)
            longitude += 30.0
            t = solar_term_near(longitude % 360.0, t + 30.44)
        # New moons: from the one before that solstice.
        self.moon_days = []
        t = new_moon_near(begin - 30)
        while t < end + 60:
            self.moon_days.append(self._day(t, "new moon"))
            t = new_moon_near(t + SYNODIC_MONTH)
        self.months = self._number_months()

    def _day(self, t, what):
        hours = self.zone if self.zone is not None else zone_hours(t)
        day, minutes = day_of(t, hours)
        if minutes < RISKY_MINUTES:
            local = ephem.Date(t + hours / 24.0).datetime()
            self.risky.append((local, what, minutes, delta_t(t)))
        return day

    def _number_months(self):
        """(first day, number, leap) of every month from the 11th month that
        holds the first solstice to the one before the 11th month that holds
        the last."""
        starts = self.moon_days

        def month_holding(day):
            return max(i for i, s in enumerate(starts) if s <= day)

        months = []
        for ws0, ws1 in zip(self.solstices, self.solstices[1:]):
            i0, i1 = month_holding(ws0), month_holding(ws1)
            count = i1 - i0
            if count not in (12, 13):
                raise RuntimeError(f"sui ending {date_of(ws1)} has {count} months")
            leap = None
            if count == 13:
                for i in range(i0 + 1, i1):
                    if not any(starts[i] <= d < starts[i + 1] for d in self.term_days):
                        leap = i
                        break
            number = 11
            for i in range(i0, i1):
                if i != i0 and i != leap:
                    number = number % 12 + 1
                months.append((starts[i], number, i == leap))
        months.append((starts[month_holding(self.solstices[-1])], 11, False))
        return months

    def year_entry(self, year):
        """(entry, New Year's day, leap month number or 0) of a lunar year."""
        firsts = [i for i, (day, number, leap) in enumerate(self.months) if number == 1 and not leap]
        begin = next(i for i in firsts if date_of(self.months[i][0]).year == year)
        end = next(i for i in firsts if i > begin)
        lengths = [self.months[i + 1][0] - self.months[i][0] for i in range(begin, end)]
        count = len(lengths)
        entry = 0
        leap_after = 0
        for p, length in enumerate(lengths, 1):
            if length == 30:
                entry |= 1 << (count - p)
            elif length != 29:
                raise RuntimeError(f"lunar year {year}: a month of {length} days")
            if self.months[begin + p - 1][2]:
                leap_after = self.months[begin + p - 1][1]
        if (count == 13) != (leap_after != 0):
            raise RuntimeError(f"lunar year {year}: {count} months, leap after {leap_after}")
        return entry | leap_after << 16, date_of(self.months[begin][0]), leap_after


def read_table(path):
    with open(path, encoding="utf-8") as f:
        text = f.read()
    match = re.search(r"wNongliData\[[^\]]*\]\s*=\s*\{([^}]*)\}", text)
    if not match:
        sys.exit(f"{path}: no wNongliData table")
    return [int(x, 16) for x in re.findall(r"0x[0-9A-Fa-f]+", match.group(1))]


def rows(entries, per_line=13):
    cells = [f"0x{e:X}," for e in entries]
    lines = []
    for i in range(0, len(cells), per_line):
        line = cells[i:i + per_line]
        lines.append("    " + " ".join(c.ljust(8) for c in line[:-1]) + (" " if len(line) > 1 else "") + line[-1])
    return "\n".join(lines)


def check(path, first_year, from_year):
    shipped = read_table(path)
    last_year = first_year + len(shipped) - 1
    calendar = Calendar(first_year, last_year)
    failures = 0
    for year in range(first_year, last_year + 1):
        entry, new_year, leap = calendar.year_entry(year)
        if entry == shipped[year - first_year]:
            continue
        note = f"lunar year {year}: table 0x{shipped[year - first_year]:X}, computed 0x{entry:X}"
        if year < from_year:
            print(note + " (not checked)")
        else:
            print(note)
            failures += 1
    if first_year < ZONE_FROM_YEAR:
        utc8 = Calendar(first_year, ZONE_FROM_YEAR - 1, zone=BEIJING_HOURS)
        same = sum(utc8.year_entry(y)[0] == shipped[y - first_year] for y in range(first_year, ZONE_FROM_YEAR))
        lmt = sum(calendar.year_entry(y)[0] == shipped[y - first_year] for y in range(first_year, ZONE_FROM_YEAR))
        print(f"{first_year}-{ZONE_FROM_YEAR - 1}: {lmt} of {ZONE_FROM_YEAR - first_year} entries agree on "
              f"Beijing local mean time, {same} on UTC+8")
    # An event before midnight moves to the next day when TT - UT is smaller
    # than assumed, one after midnight to the day before when it is larger.
    for local, what, minutes, dt in calendar.risky:
        change = "smaller" if local.hour == 23 else "larger"
        print(f"near midnight: {what} at {local:%Y-%m-%d %H:%M:%S} local ({minutes:.1f} min; "
              f"TT - UT {dt:.1f} s, another day if it is {minutes * 60:.0f} s {change})")
    checked = last_year - max(first_year, from_year) + 1
    print(f"{checked - failures} of {checked} entries from {max(first_year, from_year)} to {last_year} agree")
    return 1 if failures else 0


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--first", type=int, default=1921)
    parser.add_argument("--last", type=int, default=2099)
    parser.add_argument("--check", metavar="SOURCE")
    parser.add_argument("--from", dest="from_year", type=int, default=ZONE_FROM_YEAR)
    parser.add_argument("--years", type=int, nargs=2, metavar=("FIRST", "LAST"))
    args = parser.parse_args()
    if args.check:
        return check(args.check, args.first, args.from_year)
    first, last = args.years if args.years else (args.first, args.last)
    calendar = Calendar(first, last)
    if args.years:
        for year in range(first, last + 1):
            entry, new_year, leap = calendar.year_entry(year)
            print(f"{year} {new_year} leap {leap} 0x{entry:X}")
        return 0
    print(rows([calendar.year_entry(y)[0] for y in range(first, last + 1)]))
    return 0


if __name__ == "__main__":
    sys.exit(main())
