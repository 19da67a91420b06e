// The help sources of the organizer, built into kavro-db: file name and text of each.
#pragma once

struct EmbeddedHelpText {
  const char* file_name;
  const char* text;
};

extern const EmbeddedHelpText embedded_help_texts[];
extern const int embedded_help_text_count;
