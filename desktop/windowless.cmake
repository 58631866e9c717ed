# The parts of the desktop that need no window: the action language (its texts, JSON steps and
# canonical texts) and the sentence reader with the model data and search it reads against. The
# program links them; the fuzz build, which builds no window, builds them on their own.
set(DESKTOP_SOURCE_DIR ${CMAKE_CURRENT_LIST_DIR}/src)
file(GLOB DESKTOP_INTENT_SOURCES CONFIGURE_DEPENDS ${DESKTOP_SOURCE_DIR}/intent/*.cpp)
file(GLOB DESKTOP_DATA_SOURCES CONFIGURE_DEPENDS ${DESKTOP_SOURCE_DIR}/data/*.cpp)
set(DESKTOP_WINDOWLESS_SOURCES
  ${DESKTOP_SOURCE_DIR}/app/action_canonical.cpp
  ${DESKTOP_SOURCE_DIR}/app/closest_names.cpp
  ${DESKTOP_SOURCE_DIR}/app/input_set.cpp
  ${DESKTOP_SOURCE_DIR}/action/action_readers.cpp
  ${DESKTOP_SOURCE_DIR}/action/action_text.cpp
  ${DESKTOP_SOURCE_DIR}/action/action_json.cpp
  ${DESKTOP_SOURCE_DIR}/action/state_entries.cpp
  ${DESKTOP_SOURCE_DIR}/search/capability_search.cpp
  ${DESKTOP_SOURCE_DIR}/search/question_reading.cpp
  ${DESKTOP_SOURCE_DIR}/search/search_hit.cpp
  ${DESKTOP_SOURCE_DIR}/compute/answer_view.cpp
  ${DESKTOP_SOURCE_DIR}/compute/figure_request.cpp
  ${DESKTOP_SOURCE_DIR}/diagnostics/identity.cpp
  ${DESKTOP_INTENT_SOURCES}
  ${DESKTOP_DATA_SOURCES})
add_library(telvar_desktop_windowless STATIC ${DESKTOP_WINDOWLESS_SOURCES})
target_include_directories(telvar_desktop_windowless PUBLIC ${DESKTOP_SOURCE_DIR})
target_link_libraries(telvar_desktop_windowless PUBLIC orvalis_model PRIVATE nlohmann_json::nlohmann_json)
