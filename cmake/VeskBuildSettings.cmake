# Server addresses are compiled in; there is no configuration file. The defaults are the local test
# service (vesk_test_server listens on exactly these), so a fresh checkout runs end to end. Its ports lie
# below Linux's range for connections' own ends (32768-60999 unless changed), where any connection of a
# busy machine may take one.
set(VESK_CHAT_SERVER_URL "http://127.0.0.1:28701" CACHE STRING "Chat server base address (WebSocket at /ws)")
set(VESK_ACCOUNT_SERVER_URL "http://127.0.0.1:28702" CACHE STRING "Account server base address (GraphQL at /graphql)")
set(VESK_DOWNLOAD_SITE_URL "http://127.0.0.1:28703" CACHE STRING "Download site base address (version.json)")
# A build configured while the defaults were 47801-47803, inside that range, moves to the new ones.
set(vesk_service_vars VESK_CHAT_SERVER_URL VESK_ACCOUNT_SERVER_URL VESK_DOWNLOAD_SITE_URL)
set(vesk_service_old_ports 47801 47802 47803)
set(vesk_service_ports 28701 28702 28703)
foreach(var old new IN ZIP_LISTS vesk_service_vars vesk_service_old_ports vesk_service_ports)
    if("${${var}}" STREQUAL "http://127.0.0.1:${old}")
        set_property(CACHE ${var} PROPERTY VALUE "http://127.0.0.1:${new}")
        set(${var} "http://127.0.0.1:${new}")
    endif()
endforeach()
set(VESK_CALL_ENGINE_NAME "corvanek_call_engine_linux_amd64" CACHE STRING "Call-engine executable file name")
set(VESK_CODEC_LIBRARY_NAME "libopenh264.so" CACHE STRING "Codec library handed to the call engine")
set(VESK_UPDATE_KEYRING "" CACHE STRING "Absolute path of the OpenPGP keyring that signs installers (empty: no update is ever run)")
set(VESK_PUBLIC_MAIL_DOMAINS "gmail.com;hotmail.com;outlook.com;icloud.com;yahoo.com" CACHE STRING
    "Public mail services: a login there is never asked for a personal address")

if(VESK_UPDATE_KEYRING AND NOT IS_ABSOLUTE "${VESK_UPDATE_KEYRING}")
    message(FATAL_ERROR "VESK_UPDATE_KEYRING must be an absolute path, got '${VESK_UPDATE_KEYRING}'")
endif()
# One comma-separated text for the generated header; a domain never holds a comma.
string(REPLACE ";" "," VESK_PUBLIC_MAIL_DOMAINS_TEXT "${VESK_PUBLIC_MAIL_DOMAINS}")

# Plain http is only acceptable for a service on this machine.
foreach(var VESK_CHAT_SERVER_URL VESK_ACCOUNT_SERVER_URL VESK_DOWNLOAD_SITE_URL)
    set(url "${${var}}")
    if(NOT url MATCHES "^(https?)://([^/:]+|\\[[^]]+\\])(:[0-9]+)?/?$")
        message(FATAL_ERROR "${var}: '${url}' is not an http(s) base address")
    endif()
    set(scheme "${CMAKE_MATCH_1}")
    set(host "${CMAKE_MATCH_2}")
    if(scheme STREQUAL "http" AND NOT host MATCHES "^(127\\.[0-9]+\\.[0-9]+\\.[0-9]+|localhost|\\[::1\\])$")
        message(FATAL_ERROR "${var}: plain http is only allowed for a loopback host, got '${url}'")
    endif()
endforeach()

# Written once at configure time; build_settings.h is the only place the code reads them from.
configure_file(${CMAKE_CURRENT_LIST_DIR}/vesk_build_config.h.in ${CMAKE_BINARY_DIR}/generated/vesk_build_config.h @ONLY)
add_library(vesk_build_config INTERFACE)
target_include_directories(vesk_build_config INTERFACE ${CMAKE_BINARY_DIR}/generated)
