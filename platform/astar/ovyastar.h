#pragma once
// ovyastar: the native A* path finder over hexagonal grid maps. A plain C interface; the rules
// (ids, handles, results, threads) are in README.md beside this file.

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

// One cell of a map: column i, row j.
typedef struct SNodeIndex {
  int32_t i;
  int32_t j;
} SNodeIndex;

// The search method of the hex neighbourhood; every other method fails.
#define OVYASTAR_METHOD_HEX 6

// Results of the calls that do not return an id, a state or a count.
#define OVYASTAR_OK 0
#define OVYASTAR_NO_WAY 1
#define OVYASTAR_ERROR (-1)

// A new map of width x height cells, every cell free: its id (> 0), or 0 when a side is below 1
// or the map would be too large.
int32_t OVYAstarCreateGridMap(int32_t width, int32_t height);
// Releases the map's id at once; a search running on it finishes on what it took.
int32_t OVYAstarDeleteGridMap(int32_t mapId);
// Sets a cell free (state 1) or blocked (any other state).
int32_t OVYAstarSetCellState(int32_t mapId, const SNodeIndex* cell, int32_t state);
// 1 when the cell is free; 0 when it is blocked, outside the map, or the map is unknown.
int32_t OVYAstarGetCellState(int32_t mapId, const SNodeIndex* cell);
// Searches a way from start to end. OVYASTAR_OK: a way was found, *count holds its number of
// nodes and *path a handle that keeps it until OVYAstarClearPath. Otherwise nothing is written.
int32_t OVYAstarFindPath(int32_t* count, intptr_t* path, const SNodeIndex* start,
                         const SNodeIndex* end, int32_t mapId, int32_t method);
// Copies the way's nodes, start first, into the buffer that *buffer points to (count entries).
int32_t OVYAstarGetPath(intptr_t path, SNodeIndex** buffer);
// Releases a found way; its handle is unknown afterwards.
int32_t OVYAstarClearPath(intptr_t path);

#ifdef __cplusplus
}
#endif
