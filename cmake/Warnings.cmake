# Flags for our own targets only; third-party headers come in as SYSTEM.
# Warnings are errors only with NIXORA_WERROR (the presets and CI).
add_library(nixora_warnings INTERFACE)
target_compile_options(nixora_warnings INTERFACE
    -Wall -Wextra -Wpedantic -Wshadow -Wnon-virtual-dtor -Woverloaded-virtual)
if(NIXORA_WERROR)
    target_compile_options(nixora_warnings INTERFACE -Werror)
endif()
target_compile_definitions(nixora_warnings INTERFACE
    QT_NO_CAST_FROM_ASCII
    QT_NO_CAST_TO_ASCII
    QT_NO_NARROWING_CONVERSIONS_IN_CONNECT
    QT_DISABLE_DEPRECATED_BEFORE=0x060400
    POINTERHOLDER_TRANSITION=4)

# Sanitizers instrument our own code through the same target. NIXORA_SANITIZE:
# OFF, "address" (ASan + UBSan; ON means the same) or "thread" (TSan).
if(NIXORA_SANITIZE STREQUAL "thread")
    set(nixora_sanitize_compile -fsanitize=thread -fno-omit-frame-pointer)
    set(nixora_sanitize_link -fsanitize=thread)
elseif(NIXORA_SANITIZE STREQUAL "address" OR NIXORA_SANITIZE)
    set(nixora_sanitize_compile -fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
    set(nixora_sanitize_link -fsanitize=address,undefined)
endif()
# libFuzzer's coverage hooks; its main is linked into the fuzz programs only.
if(NIXORA_FUZZ)
    list(APPEND nixora_sanitize_compile -fsanitize=fuzzer-no-link)
endif()
target_compile_options(nixora_warnings INTERFACE ${nixora_sanitize_compile})
target_link_options(nixora_warnings INTERFACE ${nixora_sanitize_link})
