# The resource archive is compiled from resources/ by the resource compiler and
# appended to executables after linking (ELF ignores trailing bytes). The
# framework's resources come first, the application's after them, so that the
# application's entries take precedence.
# brisquel_attach_resources(target) appends the application's archive.
set(BRISQUEL_ARCHIVE ${CMAKE_BINARY_DIR}/brisquel.res)
set(BRISQUEL_RES_LAYERS ${CMAKE_SOURCE_DIR}/resources/framework ${CMAKE_SOURCE_DIR}/resources/app)
file(GLOB_RECURSE BRISQUEL_RES_SRC CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/resources/*)
if(TARGET rescomp)
  add_custom_command(OUTPUT ${BRISQUEL_ARCHIVE}
    COMMAND rescomp -o ${BRISQUEL_ARCHIVE} ${BRISQUEL_RES_LAYERS}
    DEPENDS rescomp ${BRISQUEL_RES_SRC}
    COMMENT "Compiling the resource archive")
  add_custom_target(brisquel_resources DEPENDS ${BRISQUEL_ARCHIVE})
endif()

# Targets of the current folder get a post-build step; targets made in another
# folder (tests/<label>/CMakeLists.txt for test_<label>) get a link launcher,
# since post-build steps can only be added where the target was created.
function(brisquel_attach_resources target)
  if(TARGET brisquel_resources)
    add_dependencies(${target} brisquel_resources)
    get_target_property(dir ${target} SOURCE_DIR)
    if(dir STREQUAL CMAKE_CURRENT_SOURCE_DIR)
      add_custom_command(TARGET ${target} POST_BUILD
        COMMAND rescomp --attach $<TARGET_FILE:${target}> ${BRISQUEL_ARCHIVE}
        VERBATIM)
    else()
      add_dependencies(${target} rescomp)
      set_property(TARGET ${target} PROPERTY RULE_LAUNCH_LINK
        "${CMAKE_SOURCE_DIR}/cmake/attach-launcher.sh ${CMAKE_BINARY_DIR}/tools/rescomp/rescomp ${BRISQUEL_ARCHIVE}")
      set_property(TARGET ${target} APPEND PROPERTY LINK_DEPENDS ${BRISQUEL_ARCHIVE})
    endif()
  endif()
endfunction()

