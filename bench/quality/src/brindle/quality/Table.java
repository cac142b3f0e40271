package brindle.quality;

import java.util.ArrayList;
import java.util.List;

// A Markdown table with its columns padded to one width, so that it reads in a terminal and
// pastes as it is into a Markdown file.
final class Table {
    private final List<String> headers;
    private final boolean[] right;
    private final List<List<String>> rows = new ArrayList<>();

    // A header starting with '>' is a right-aligned column (numbers); the '>' is not shown.
    Table(String... headers) {
        this.headers = new ArrayList<>();
        this.right = new boolean[headers.length];
        for (int i = 0; i < headers.length; ++i) {
            right[i] = headers[i].startsWith(">");
            this.headers.add(right[i] ? headers[i].substring(1) : headers[i]);
        }
    }

    Table add(Object... cells) {
        if (cells.length != headers.size()) throw new IllegalArgumentException("a row of " + cells.length + " cells");
        final List<String> row = new ArrayList<>();
        for (Object cell : cells) row.add(String.valueOf(cell).replace("|", "\\|").replace('\n', ' '));
        rows.add(row);
        return this;
    }

    boolean isEmpty() {
        return rows.isEmpty();
    }

    String render() {
        final int[] widths = new int[headers.size()];
        for (int i = 0; i < widths.length; ++i) {
            widths[i] = Math.max(3, headers.get(i).length());
            for (List<String> row : rows) widths[i] = Math.max(widths[i], row.get(i).length());
        }
        final StringBuilder text = new StringBuilder();
        line(text, headers, widths);
        final List<String> rule = new ArrayList<>();
        for (int i = 0; i < widths.length; ++i)
            rule.add("-".repeat(widths[i] - (right[i] ? 1 : 0)) + (right[i] ? ":" : ""));
        line(text, rule, widths);
        for (List<String> row : rows) line(text, row, widths);
        return text.toString();
    }

    private void line(StringBuilder text, List<String> cells, int[] widths) {
        text.append('|');
        for (int i = 0; i < widths.length; ++i) {
            final String cell = cells.get(i);
            final String pad = " ".repeat(widths[i] - cell.length());
            text.append(' ').append(right[i] ? pad + cell : cell + pad).append(" |");
        }
        text.append('\n');
    }
}
