# Debian packages through CPack: "cmake --build BUILD --target package".
#
# Two packages from one build: orvanta-cli (the command line, its manual page and completion;
# no Qt, for machines without a desktop) and orvanta (the tray program and the desktop files),
# which depends on the orvanta-cli of the same version. A build without Qt makes only the
# first. Dependencies on shared libraries are computed from the binaries by dpkg-shlibdeps.

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME ${ORVANTA_DEB_TRAY_PACKAGE})
set(CPACK_PACKAGE_VENDOR "Orvanta developers")
set(CPACK_PACKAGE_CONTACT "${ORVANTA_MAINTAINER}")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES TRUE)
set(CPACK_PACKAGE_FILE_NAME "${CPACK_PACKAGE_NAME}-${PROJECT_VERSION}")

set(CPACK_DEB_COMPONENT_INSTALL ON)
if(ORV_HAVE_GUI)
  set(CPACK_COMPONENTS_ALL cli tray)
else()
  set(CPACK_COMPONENTS_ALL cli)
endif()

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${ORVANTA_MAINTAINER}")
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_GENERATE_SHLIBS OFF)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION TRUE)
if(NOT ORVANTA_HOMEPAGE MATCHES "\\.invalid(/|$)")
  set(CPACK_DEBIAN_PACKAGE_HOMEPAGE ${ORVANTA_HOMEPAGE})
endif()

set(CPACK_DEBIAN_CLI_PACKAGE_NAME ${ORVANTA_DEB_CLI_PACKAGE})
set(CPACK_DEBIAN_CLI_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_CLI_DESCRIPTION
    "keeps a Forgets folder, a Mirror folder and Twin folders (command line)
Orvanta looks after three kinds of folders on a schedule: the Forgets folder,
whose oldest entries go to the trash when it outgrows its share of the drive
or grows old; the Mirror folder, a one-way copy of registered source folders
with optional shadow generations; and the Twin folders, pairs of folders made
identical both ways.
.
This package holds orvanta-cli, which shows the state, edits the settings,
runs a feature now and runs the scheduler as a daemon. It needs no Qt and no
desktop, for servers and other headless machines.")

set(CPACK_DEBIAN_TRAY_PACKAGE_NAME ${ORVANTA_DEB_TRAY_PACKAGE})
set(CPACK_DEBIAN_TRAY_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_TRAY_PACKAGE_DEPENDS "${ORVANTA_DEB_CLI_PACKAGE} (= ${PROJECT_VERSION})")
# Qt picks Wayland natively when its plugin is there (XWayland otherwise); the notices that
# have no message box need a notification service, which most desktops have of their own.
set(CPACK_DEBIAN_TRAY_PACKAGE_RECOMMENDS
    "qt6-wayland, notification-daemon, qt6-translations-l10n")
set(CPACK_DEBIAN_TRAY_PACKAGE_SUGGESTS "gnome-shell-extension-appindicator")
set(CPACK_DEBIAN_TRAY_DESCRIPTION
    "keeps a Forgets folder, a Mirror folder and Twin folders (tray program)
Orvanta stays in the notification area and looks after three kinds of folders
on a schedule: the Forgets folder, whose oldest entries go to the trash when
it outgrows its share of the drive or grow old; the Mirror folder, a one-way
copy of registered source folders with optional shadow generations; and the
Twin folders, pairs of folders made identical both ways.
.
This package holds the tray program orvanta (Qt 6) with its desktop entry,
icons and AppStream data. The icon shows in XEmbed trays and with
StatusNotifierItem hosts; on GNOME it needs the AppIndicator extension.")

# Each package's synopsis is the first line of its description above: CPack would put a
# CPACK_PACKAGE_DESCRIPTION_SUMMARY before it, so none is set.
include(CPack)
