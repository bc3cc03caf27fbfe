# Who the program is: one set of values for the desktop entry, the AppStream metainfo, the Debian
# package and the code (the window's class, the tray item's Id). The version is the project's.
set(QUORAVEL_APP_ID com.quoravel.Quoravel)
set(QUORAVEL_NAME Quoravel)
set(QUORAVEL_DEVELOPER Quoravel)
set(QUORAVEL_MAINTAINER "Quoravel <support@quoravel.com>")
set(QUORAVEL_SUMMARY "Stake calculator for hedging one bet across betting platforms")
# Paragraphs separated by a blank line; each tool lays them out its own way.
set(QUORAVEL_DESCRIPTION
    "You stake on platform A; Quoravel says what to stake on platform B in a two-way market, or \
on platforms B and C in a three-way market, and what each outcome then wins, taking each \
platform's rebate (a percentage credited on the stake) and share (the tenths of the stake that \
count) into account.

The two-way market takes odds of either sign and lays out a trial table of 21 lower-side odds \
around the entered ones; the three-way market settles each of the three results and says whether \
the combination leaves a margin. All money arithmetic is exact decimal arithmetic with 24 \
significant digits, halves rounded away from zero; recommended stakes are rounded to the nearest \
multiple of 10.

Quoravel runs in one window whose form drafts survive restarts, and keeps an icon in the \
notification area (tray) that shows the hidden window again or quits the program. Its texts are \
in Simplified Chinese.")
set(QUORAVEL_HOMEPAGE https://www.quoravel.com/)
set(QUORAVEL_HELP_PAGE https://www.quoravel.com/help)
set(QUORAVEL_LICENSE LicenseRef-proprietary)
set(QUORAVEL_RELEASE_DATE 2026-12-14)

add_compile_definitions(QUORAVEL_APP_ID="${QUORAVEL_APP_ID}")
