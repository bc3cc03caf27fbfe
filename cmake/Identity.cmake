# Who the program is: one set of values for the desktop entry, the AppStream metainfo, the Debian
# package and the code (the window's class, the tray item's Id). The version is the project's.
set(QUORAVEL_APP_ID com.quoravel.Quoravel)
set(QUORAVEL_NAME Quoravel)
set(QUORAVEL_DEVELOPER Quoravel)
set(QUORAVEL_MAINTAINER "Quoravel <support@quoravel.com>")
set(QUORAVEL_SUMMARY "Stake calculator for hedging one bet across betting platforms")
set(QUORAVEL_DESCRIPTION
    "You stake on platform A; Quoravel says what to stake on platform B in a two-way market, or \
on platforms B and C in a three-way market, taking each platform's rebate and share into account, \
in exact decimal arithmetic.")
set(QUORAVEL_HOMEPAGE https://www.quoravel.com/)
set(QUORAVEL_HELP_PAGE https://www.quoravel.com/help)
set(QUORAVEL_LICENSE LicenseRef-proprietary)
set(QUORAVEL_RELEASE_DATE 2026-12-14)

add_compile_definitions(QUORAVEL_APP_ID="${QUORAVEL_APP_ID}")
