# Icons drawn as SVG, shipped as PNG at 1x and 2x ("name.png", "name@2x.png", which QIcon
# picks by the screen's pixel ratio): Qt's SVG module is not there on every platform.
find_program(RSVG_CONVERT rsvg-convert REQUIRED)

# vetrana_add_png_icons(<target> NAME <resource name, for Q_INIT_RESOURCE> PREFIX <resource prefix>
#                       SIZE <pixels> FILES <svg>...)
function(vetrana_add_png_icons target)
  cmake_parse_arguments(I "" "NAME;PREFIX;SIZE" "FILES" ${ARGN})
  set(base ${CMAKE_CURRENT_BINARY_DIR}/png-icons${I_PREFIX})
  set(pngs)
  foreach(svg IN LISTS I_FILES)
    get_filename_component(name ${svg} NAME_WE)
    get_filename_component(source ${svg} ABSOLUTE)
    math(EXPR double "${I_SIZE} * 2")
    add_custom_command(
      OUTPUT ${base}/${name}.png ${base}/${name}@2x.png
      COMMAND ${CMAKE_COMMAND} -E make_directory ${base}
      COMMAND ${RSVG_CONVERT} -w ${I_SIZE} -h ${I_SIZE} -o ${base}/${name}.png ${source}
      COMMAND ${RSVG_CONVERT} -w ${double} -h ${double} -o ${base}/${name}@2x.png ${source}
      DEPENDS ${source}
      VERBATIM)
    list(APPEND pngs ${base}/${name}.png ${base}/${name}@2x.png)
  endforeach()
  qt_add_resources(${target} ${I_NAME} PREFIX ${I_PREFIX} BASE ${base} FILES ${pngs})
endfunction()
