/* The divisor table as a C programmer would write it, for bench/pipe_versus_c.py:
   long double, strtold, printf("%8.5Lf") and stdio. The same transcript as
   xtaldiv's for frequencies from 0.3 to 4692 MHz, up to the last digit's
   rounding (printf rounds the exact value, the program its 18 digits).

   cc -O2 -o pipe_table bench/pipe_table.c -lm */
#include <math.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

static const char prompt[] = "Crystal frequency  (MHz)   ";

int main(void) {
    char line[512];
    for (;;) {
        if (fgets(line, sizeof line, stdin) == NULL) break;
        line[strcspn(line, "\r\n")] = '\0';
        fputs(prompt, stdout);
        fputs(line, stdout);
        char* end;
        const float crystal = (float)strtold(line, &end);
        if (end == line || crystal < 0.01f) {
            putchar('\n');
            return 0;
        }
        const long last = lrintl((long double)crystal / 0.1488f - 1);
        const long first = lrintl((long double)crystal / 0.1432f + 1);
        int column = (int)(sizeof prompt - 1 + strlen(line)) + 1;
        int lines = 0;
        for (long d = first; d >= last; --d) {
            if (d == 0) {
                printf("\n\nError 11 at pgm-ctr: 114\n");
                return 0;
            }
            const float output = (float)((long double)crystal / d / 2);
            if (output < 0.069f || output > 0.079f) continue;
            if (lines == 0) {
                if (column > 40) {
                    putchar('\n');
                    column = 1;
                }
                printf("%*s", 40 - column, "");
            } else {
                fputs("                                       ", stdout);
            }
            /* A divisor of five digits widens its four-place field behind a "%". */
            printf(d > 9999 ? "\xc3\xb7 %%%ld \xc3\xb7 2    =    %8.5Lf kHz\n" : "\xc3\xb7 %4ld \xc3\xb7 2    =    %8.5Lf kHz\n", d,
                   (long double)output * 1000);
            ++lines;
        }
        putchar('\n');
    }
    puts("Crystal frequency  (MHz)");
    return 0;
}
