# Functions that turn the readable sources under assets/ into bundle files, each through one
# add_custom_command whose DEPENDS name the tool and every source, so a build remakes only
# what changed. Every function takes BUNDLE_DIR (default: PARVOLUX_BUNDLE_DIR) and TARGET
# (default: bundle), the custom target that its outputs hang from.

# Bundle folders per content scale, with the largest page the packer may use at that scale.
set(PARVOLUX_IMAGE_FOLDERS "images/hd" "images/ipad")
set(PARVOLUX_IMAGE_SCALES 2 4)
set(PARVOLUX_IMAGE_MAX_PAGE 2048 4096)

# Shared argument handling: fills BUNDLE_DIR and TARGET in the caller's scope.
macro(_parvolux_asset_defaults)
    if(NOT ARG_BUNDLE_DIR)
        set(ARG_BUNDLE_DIR "${PARVOLUX_BUNDLE_DIR}")
    endif()
    if(NOT ARG_TARGET)
        set(ARG_TARGET bundle)
    endif()
endmacro()

# Absolute path of a source named relative to the calling folder; stops configuration with
# the file's name when it does not exist.
function(_parvolux_existing_source out path)
    get_filename_component(absolute "${path}" ABSOLUTE BASE_DIR "${CMAKE_CURRENT_SOURCE_DIR}")
    if(NOT EXISTS "${absolute}")
        message(FATAL_ERROR "asset source not found: ${absolute}")
    endif()
    set(${out} "${absolute}" PARENT_SCOPE)
endfunction()

function(_parvolux_hang_outputs target_name parent)
    add_custom_target(${target_name} DEPENDS ${ARGN})
    add_dependencies(${parent} ${target_name})
endfunction()

# parvolux_add_sprite_sheet(<name> SOURCES <svg>... [BUNDLE_DIR dir] [TARGET target])
# Rasterises the SVGs at 2x and 4x and packs each set into <name>.plist + <name>.png in
# "images/hd" and "images/ipad". A frame is named after its file without the extension
# ("block.svg" -> "block"); a frame name may belong to one sheet of a bundle only. GENERATED
# sources are made by an earlier build step, so they need not exist at configure time.
function(parvolux_add_sprite_sheet name)
    cmake_parse_arguments(ARG "GENERATED" "BUNDLE_DIR;TARGET" "SOURCES" ${ARGN})
    _parvolux_asset_defaults()
    if(NOT ARG_SOURCES)
        message(FATAL_ERROR "sprite sheet ${name}: no SOURCES")
    endif()
    set(sources "")
    foreach(source IN LISTS ARG_SOURCES)
        if(ARG_GENERATED)
            get_filename_component(absolute "${source}" ABSOLUTE
                BASE_DIR "${CMAKE_CURRENT_SOURCE_DIR}")
        else()
            _parvolux_existing_source(absolute "${source}")
        endif()
        list(APPEND sources "${absolute}")
        get_filename_component(stem "${absolute}" NAME_WE)
        set(registry "PARVOLUX_FRAME_OWNER:${ARG_BUNDLE_DIR}:${stem}")
        get_property(owner GLOBAL PROPERTY "${registry}")
        if(owner)
            message(FATAL_ERROR
                "frame ${stem} of sheet ${name} (${absolute}) is already in sheet ${owner}")
        endif()
        set_property(GLOBAL PROPERTY "${registry}" "${name}")
    endforeach()

    set(outputs "")
    foreach(folder scale max_page IN ZIP_LISTS
            PARVOLUX_IMAGE_FOLDERS PARVOLUX_IMAGE_SCALES PARVOLUX_IMAGE_MAX_PAGE)
        set(sheet "${ARG_BUNDLE_DIR}/${folder}/${name}.plist")
        set(page "${ARG_BUNDLE_DIR}/${folder}/${name}.png")
        add_custom_command(
            OUTPUT "${sheet}" "${page}"
            COMMAND sheetpack --scale ${scale} --max-size ${max_page} --out "${sheet}" ${sources}
            DEPENDS sheetpack ${sources}
            COMMENT "Packing sprite sheet ${folder}/${name}.plist"
            VERBATIM)
        list(APPEND outputs "${sheet}" "${page}")
    endforeach()
    _parvolux_hang_outputs(assets_sheet_${name} ${ARG_TARGET} ${outputs})
endfunction()

# parvolux_add_bitmap_font(<name> FONT <ttf> SIZE <points> [CHARS_FILE <utf8 file>]
#                          [BUNDLE_DIR dir] [TARGET target])
# Rasterises the font at SIZE x 2 and SIZE x 4 pixels into <name>.fnt + <name>.png in
# "images/hd" and "images/ipad" (printable ASCII unless CHARS_FILE lists the characters).
function(parvolux_add_bitmap_font name)
    cmake_parse_arguments(ARG "" "FONT;SIZE;CHARS_FILE;BUNDLE_DIR;TARGET" "" ${ARGN})
    _parvolux_asset_defaults()
    _parvolux_existing_source(font "${ARG_FONT}")
    set(chars_args "")
    set(chars_depends "")
    if(ARG_CHARS_FILE)
        get_filename_component(chars "${ARG_CHARS_FILE}" ABSOLUTE
            BASE_DIR "${CMAKE_CURRENT_SOURCE_DIR}")
        set(chars_args --chars-file "${chars}")
        set(chars_depends "${chars}")
    endif()
    set(outputs "")
    foreach(folder scale max_page IN ZIP_LISTS
            PARVOLUX_IMAGE_FOLDERS PARVOLUX_IMAGE_SCALES PARVOLUX_IMAGE_MAX_PAGE)
        math(EXPR pixels "${ARG_SIZE} * ${scale}")
        set(fnt "${ARG_BUNDLE_DIR}/${folder}/${name}.fnt")
        set(page "${ARG_BUNDLE_DIR}/${folder}/${name}.png")
        add_custom_command(
            OUTPUT "${fnt}" "${page}"
            COMMAND bmfont --font "${font}" --size ${pixels} --max-size ${max_page}
                    --out "${fnt}" ${chars_args}
            DEPENDS bmfont "${font}" ${chars_depends}
            COMMENT "Rasterising bitmap font ${folder}/${name}.fnt"
            VERBATIM)
        list(APPEND outputs "${fnt}" "${page}")
    endforeach()
    _parvolux_hang_outputs(assets_bitmap_font_${name} ${ARG_TARGET} ${outputs})
endfunction()

# parvolux_add_sound(<name> [BUNDLE_DIR dir] [TARGET target]): synthesises <name>.wav into
# the bundle's root from the recipe of that name in tools/soundsynth.
function(parvolux_add_sound name)
    cmake_parse_arguments(ARG "" "BUNDLE_DIR;TARGET" "" ${ARGN})
    _parvolux_asset_defaults()
    set(wav "${ARG_BUNDLE_DIR}/${name}.wav")
    add_custom_command(
        OUTPUT "${wav}"
        COMMAND soundsynth ${name} "${wav}"
        DEPENDS soundsynth
        COMMENT "Synthesising ${name}.wav"
        VERBATIM)
    _parvolux_hang_outputs(assets_sound_${name} ${ARG_TARGET} "${wav}")
endfunction()

# parvolux_add_string_tables(LANGUAGES <list file> [FOLDER name] [CHARACTERS_VAR var]
#                            [BUNDLE_DIR dir] [TARGET target])
# Checks every language's FILE.strings against English and writes "localizes.plist" plus
# FOLDER/FILE.plist per language (FOLDER defaults to "localize"). CHARACTERS_VAR receives the
# path of a generated UTF-8 file holding every character the tables use (for font subsets).
function(parvolux_add_string_tables)
    cmake_parse_arguments(ARG "" "LANGUAGES;FOLDER;CHARACTERS_VAR;BUNDLE_DIR;TARGET" "" ${ARGN})
    _parvolux_asset_defaults()
    if(NOT ARG_FOLDER)
        set(ARG_FOLDER localize)
    endif()
    _parvolux_existing_source(list_file "${ARG_LANGUAGES}")
    get_filename_component(source_dir "${list_file}" DIRECTORY)
    # The list decides which files exist, so editing it reconfigures.
    set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS "${list_file}")
    file(STRINGS "${list_file}" lines ENCODING UTF-8)
    set(tables "")
    set(outputs "${ARG_BUNDLE_DIR}/localizes.plist")
    foreach(line IN LISTS lines)
        if(line MATCHES "^[ \t]*[0-9]+[ \t]+[^ \t]+[ \t]+([^ \t]+)")
            _parvolux_existing_source(table "${source_dir}/${CMAKE_MATCH_1}.strings")
            list(APPEND tables "${table}")
            list(APPEND outputs "${ARG_BUNDLE_DIR}/${ARG_FOLDER}/${CMAKE_MATCH_1}.plist")
        endif()
    endforeach()
    add_custom_command(
        OUTPUT ${outputs}
        COMMAND stringtool compile "${list_file}" "${ARG_BUNDLE_DIR}" "${ARG_FOLDER}"
        DEPENDS stringtool "${list_file}" ${tables}
        COMMENT "Checking and compiling the string tables"
        VERBATIM)
    set(characters "${CMAKE_CURRENT_BINARY_DIR}/string-characters.txt")
    add_custom_command(
        OUTPUT "${characters}"
        COMMAND stringtool chars "${list_file}" "${characters}"
        DEPENDS stringtool "${list_file}" ${tables}
        COMMENT "Collecting the characters of the string tables"
        VERBATIM)
    _parvolux_hang_outputs(assets_string_tables ${ARG_TARGET} ${outputs})
    if(ARG_CHARACTERS_VAR)
        set(${ARG_CHARACTERS_VAR} "${characters}" PARENT_SCOPE)
    endif()
endfunction()

# parvolux_add_font(SOURCE <font> DESTINATION <bundle path> [LICENSE <file>
#                   LICENSE_DESTINATION <bundle path>] [SUBSET_CHARACTERS <utf8 file>]
#                   [FONT_NUMBER n] [BUNDLE_DIR dir] [TARGET target])
# Copies a font from a Debian font package into the bundle with its licence beside it (fonts
# of one package share one licence file, so only the first of them names it). With
# SUBSET_CHARACTERS the font (face FONT_NUMBER of a collection) is cut down to those
# characters by fontTools' subsetter instead of copied whole.
function(parvolux_add_font)
    cmake_parse_arguments(ARG ""
        "SOURCE;DESTINATION;LICENSE;LICENSE_DESTINATION;SUBSET_CHARACTERS;FONT_NUMBER;BUNDLE_DIR;TARGET"
        "" ${ARGN})
    _parvolux_asset_defaults()
    _parvolux_existing_source(font "${ARG_SOURCE}")
    set(font_out "${ARG_BUNDLE_DIR}/${ARG_DESTINATION}")
    if(ARG_SUBSET_CHARACTERS)
        if(NOT ARG_FONT_NUMBER)
            set(ARG_FONT_NUMBER 0)
        endif()
        add_custom_command(
            OUTPUT "${font_out}"
            COMMAND "${PARVOLUX_FONTTOOLS_PYTHON}" -m fontTools.subset "${font}"
                    --font-number=${ARG_FONT_NUMBER} "--text-file=${ARG_SUBSET_CHARACTERS}"
                    "--layout-features=*" --no-recalc-timestamp "--output-file=${font_out}"
            DEPENDS "${font}" "${ARG_SUBSET_CHARACTERS}"
            COMMENT "Subsetting ${ARG_DESTINATION}"
            VERBATIM)
    else()
        add_custom_command(
            OUTPUT "${font_out}"
            COMMAND "${CMAKE_COMMAND}" -E copy "${font}" "${font_out}"
            DEPENDS "${font}"
            COMMENT "Copying ${ARG_DESTINATION}"
            VERBATIM)
    endif()
    set(outputs "${font_out}")
    if(ARG_LICENSE)
        _parvolux_existing_source(licence "${ARG_LICENSE}")
        set(licence_out "${ARG_BUNDLE_DIR}/${ARG_LICENSE_DESTINATION}")
        add_custom_command(
            OUTPUT "${licence_out}"
            COMMAND "${CMAKE_COMMAND}" -E copy "${licence}" "${licence_out}"
            DEPENDS "${licence}"
            VERBATIM)
        list(APPEND outputs "${licence_out}")
    endif()
    string(MAKE_C_IDENTIFIER "${ARG_DESTINATION}" id)
    _parvolux_hang_outputs(assets_font_${id} ${ARG_TARGET} ${outputs})
endfunction()

# The subsetter runs under Debian's own Python, where python3-fonttools installs it.
find_program(PARVOLUX_FONTTOOLS_PYTHON python3 PATHS /usr/bin NO_DEFAULT_PATH)
if(PARVOLUX_FONTTOOLS_PYTHON)
    execute_process(COMMAND "${PARVOLUX_FONTTOOLS_PYTHON}" -c "import fontTools.subset"
        RESULT_VARIABLE fonttools_missing OUTPUT_QUIET ERROR_QUIET)
endif()
if(NOT PARVOLUX_FONTTOOLS_PYTHON OR fonttools_missing)
    message(FATAL_ERROR "the font subsetter is missing: install python3-fonttools (scripts/install-deps)")
endif()
