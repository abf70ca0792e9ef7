# Starter item databases, shipped in share/brisquel and copied into the
# program folder on the first start (app/records/starters.h):
# - Brisquel_ActiItems from resources/starters/activities.txt (MET values);
# - Brisquel_FoodItems from the USDA SR24 table that scripts/setup-deps.sh
#   fetches; without it the build ships no food starter.
# Both go through tools/starters/starters.py (to the import text) and the
# program's own importer (brisquel_mkstarter). The build folder keeps them in
# share/brisquel too, where the program in the build folder finds them.
set(BRISQUEL_USDA_JAR ${CMAKE_SOURCE_DIR}/.cache/usda/usda_sr24.jar CACHE FILEPATH
    "The USDA SR24 table (usda_sr24.jar) for the food starter database")
set(BRISQUEL_STARTER_DIR ${CMAKE_BINARY_DIR}/share/brisquel)
set(BRISQUEL_STARTERS)
set(BRISQUEL_FOOD_STARTER OFF)

find_package(Python3 COMPONENTS Interpreter)
if(Python3_Interpreter_FOUND AND TARGET brisquel_mkstarter)
  set(converter ${CMAKE_SOURCE_DIR}/tools/starters/starters.py)
  set(texts ${CMAKE_BINARY_DIR}/starters)

  set(acti_list ${CMAKE_SOURCE_DIR}/resources/starters/activities.txt)
  add_custom_command(OUTPUT ${texts}/activities.txt
    COMMAND ${CMAKE_COMMAND} -E make_directory ${texts}
    COMMAND Python3::Interpreter ${converter} activities ${acti_list} ${texts}/activities.txt
    DEPENDS ${converter} ${acti_list}
    COMMENT "Writing the activity starter's import text")
  add_custom_command(OUTPUT ${BRISQUEL_STARTER_DIR}/Brisquel_ActiItems
    COMMAND ${CMAKE_COMMAND} -E make_directory ${BRISQUEL_STARTER_DIR}
    COMMAND brisquel_mkstarter activities ${texts}/activities.txt ${BRISQUEL_STARTER_DIR}/Brisquel_ActiItems
    DEPENDS brisquel_mkstarter ${texts}/activities.txt
    COMMENT "Importing the activity starter database")
  list(APPEND BRISQUEL_STARTERS ${BRISQUEL_STARTER_DIR}/Brisquel_ActiItems)

  if(EXISTS ${BRISQUEL_USDA_JAR})
    add_custom_command(OUTPUT ${texts}/foods.txt
      COMMAND ${CMAKE_COMMAND} -E make_directory ${texts}
      COMMAND Python3::Interpreter ${converter} foods ${BRISQUEL_USDA_JAR} ${texts}/foods.txt
      DEPENDS ${converter} ${BRISQUEL_USDA_JAR}
      COMMENT "Converting the USDA SR24 table to the food import text")
    add_custom_command(OUTPUT ${BRISQUEL_STARTER_DIR}/Brisquel_FoodItems
      COMMAND ${CMAKE_COMMAND} -E make_directory ${BRISQUEL_STARTER_DIR}
      COMMAND brisquel_mkstarter food ${texts}/foods.txt ${BRISQUEL_STARTER_DIR}/Brisquel_FoodItems
      DEPENDS brisquel_mkstarter ${texts}/foods.txt
      COMMENT "Importing the food starter database")
    list(APPEND BRISQUEL_STARTERS ${BRISQUEL_STARTER_DIR}/Brisquel_FoodItems)
    set(BRISQUEL_FOOD_STARTER ON)
  else()
    message(STATUS "No ${BRISQUEL_USDA_JAR}: the build ships no food starter database")
  endif()
else()
  message(STATUS "No Python 3: the build ships no starter databases")
endif()

add_custom_target(brisquel_starters ALL DEPENDS ${BRISQUEL_STARTERS})
if(BRISQUEL_STARTERS)
  install(FILES ${BRISQUEL_STARTERS} DESTINATION share/brisquel)
endif()
