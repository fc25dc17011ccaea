// The chart under the board: after each move, the best score the engine
// gives the side then to move, X's and O's as two lines, on a scale that
// keeps both a three's few hundred and a win's two million readable.
import { SCORE_BOUND } from './lanthor/lanthor.mjs';
import { SVG, svg, SYMBOL } from './board-view.js';

const CHART = { width: 320, height: 90, pad: 6 };

function squash(value) {
    return Math.sign(value) * Math.log10(1 + Math.abs(value)) / Math.log10(1 + SCORE_BOUND);
}

/**
 * Draws values[k], the score after move k + 1 (undefined while unknown),
 * on the chart's SVG element. After an odd number of moves O is to move,
 * after an even number X.
 */
export function drawChart(chart, values) {
    const { width, height, pad } = CHART;
    chart.setAttribute('viewBox', `0 0 ${width} ${height}`);
    chart.replaceChildren();
    const middle = height / 2;
    svg('line', { class: 'axis', x1: pad, y1: middle, x2: width - pad, y2: middle }, chart);
    svg('text', { class: 'side-label', x: width - pad, y: pad + 6 }, chart).textContent = 'good for the side to move';
    svg('text', { class: 'side-label', x: width - pad, y: height - pad }, chart).textContent = 'bad for the side to move';
    const step = (width - 2 * pad) / Math.max(values.length - 1, 1);
    const lines = { 1: [], 2: [] };
    const dots = svg('g', {}, chart);
    let latest;
    values.forEach((value, k) => {
        if (value === undefined) return;
        const count = k + 1;
        const side = count % 2 === 0 ? 1 : 2;
        const px = (pad + k * step).toFixed(1);
        const py = (middle - squash(value) * (middle - pad)).toFixed(1);
        lines[side].push(`${px},${py}`);
        svg('circle', { class: `dot p${side}`, cx: px, cy: py, r: 2.5, 'data-move': count, 'data-value': value },
            dots).appendChild(document.createElementNS(SVG, 'title')).textContent =
            `After move ${count}, ${SYMBOL[side]} to move: ${value}`;
        latest = { count, value, side };
    });
    for (const side of [1, 2]) {
        if (lines[side].length > 1) {
            dots.before(svg('polyline', { class: `trend p${side}`, points: lines[side].join(' ') }, chart));
        }
    }
    chart.setAttribute('aria-label', latest === undefined ? 'No moves yet'
        : `After move ${latest.count}, ${SYMBOL[latest.side]} to move: best score ${latest.value}`);
}
