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

if(NIXORA_SANITIZE)
    add_compile_options(-fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
    add_link_options(-fsanitize=address,undefined)
endif()
