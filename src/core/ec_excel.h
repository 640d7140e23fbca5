// Tab-separated table reader and the table descriptor shared by every data table.
//
// A descriptor (excel_parse_table) names a table's text file (read here, cell by cell into
// records through its column list) and its binary file (read by the data-table loader, which
// uses only the binary name, the record size, the destination pointer and the count pointer).
//
// Text format: a header line of cell names (one must be "id"), then one line per row; cells are
// separated by one tab, lines end at a carriage return (its line feed is skipped). An empty
// cell, a blank line or a short line rejects the whole table. Row i of the result is the row
// whose id cell is i; missing ids give zero rows; a 0xFFFFFFFF word follows the last row.
//
// Use: excel_read_text_table(&my_descriptor);  ... excel_free_table(&my_descriptor);
#pragma once
#include "core/ec_types.h"

enum excel_cell_type : int32_t {
  excel_cell_safestring = 0,  // safestring: text without leading/trailing '"'
  excel_cell_text = 1,        // narrow text, cut to the field size (column extra, else the rest
                              // of the record)
  excel_cell_char = 2,        // first character; extra when empty
  excel_cell_int = 3,         // int32 (atoi); extra when empty
  excel_cell_float = 4,       // float (atof); 0 when empty
  excel_cell_byte = 5,        // low 8 bits of the value; extra when empty
  excel_cell_bit = 6,         // bit (extra) of an int32 set when the cell starts with '1'
  excel_cell_bool = 7,        // one byte: 1 when the cell starts with '1'
  excel_cell_reference = 8,   // not read
  excel_cell_none = 9,        // not read
  excel_cell_int64 = 10,      // int64 (atoll); 0 when empty
};

struct excel_parse_table;

struct excel_column_definition {
  char name[64];                       // matched without case against the header cells
  int32_t type;                        // excel_cell_type
  int32_t offset;                      // field offset within the record
  int32_t extra;                       // default (types 2, 3, 5), bit (6), field size (1)
  const excel_parse_table *reference;  // referenced table (not used by the reader)
};

struct excel_cell {
  char text[1024];
  excel_cell *next;  // next cell of the same column
};

struct excel_header {
  char name[1024];
  excel_cell *first_cell;
  excel_header *next;
};

struct excel_parse_table {
  char text_file_name[64];    // e.g. "xls\strings.txt"
  char binary_file_name[64];  // e.g. "xls\tiles.zdt"
  int32_t num_entries;        // data lines read
  excel_header *first_category;
  excel_header *id_category;  // the header named "id"
  const excel_column_definition *columns;
  int32_t num_columns;
  excel_header *all_categories;  // work buffer of headers
  excel_cell *all_cells;         // work buffer of cells
  void **destination_data;       // the global that receives the table pointer
  int32_t record_size;           // bytes per row
  int32_t *count;                // the global that receives the row count
};

constexpr int excel_max_word = 2048;  // a cell scan stops (and empties the cell) here
constexpr int excel_max_line = 2047;  // bytes of one line that are looked at

// Copies one cell (bytes >= 32) from source into dest (excel_max_word bytes); answers the bytes
// copied (excel_max_word with dest emptied when no end was found), or -1 on bad arguments.
int get_next_word_in_line(const char *source, const char *source_end, char *dest);
// Parses a whole text table held in memory (the caller keeps the bytes) into the descriptor's destination; false (with
// an assertion, count left 0) on any fault.
bool excel_parse_text(excel_parse_table *table, const char *file_data, uint32_t file_size);
// Takes the descriptor's text file from the packed data file and parses it.
bool excel_read_text_table(excel_parse_table *table);
// Frees the work buffers and the table data (asserts when there is no data); clears both
// pointers and the count.
void excel_free_table(excel_parse_table *table);
